#pragma once
// Sets one of the program's globals (gAppEx, gAppAttr, gDB, gLangStr, the opener tables, ...) for a
// span of a test and puts back the value it had when the span ends, also when an assertion ends
// the test early: a global left pointing at a test's destroyed object, or holding a test's opener,
// would break every later test of the program.
#include <type_traits>
#include <utility>

namespace testsupport {

template <class T>
class ScopedGlobal {
public:
    // Sets the global to value now.
    ScopedGlobal(T& global, std::type_identity_t<T> value) : m_global(global), m_old(std::move(global)) {
        m_global = std::move(value);
    }
    // Only keeps the value: the test changes the global (or parts of it) itself.
    explicit ScopedGlobal(T& global) : m_global(global), m_old(global) {}
    ~ScopedGlobal() { m_global = std::move(m_old); }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

    // The value the global had before.
    [[nodiscard]] const T& Old() const { return m_old; }

private:
    T& m_global;
    T m_old;
};

}  // namespace testsupport
