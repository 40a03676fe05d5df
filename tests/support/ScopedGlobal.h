#pragma once
// Sets one of the program's global pointers (gAppEx, gAppAttr, gDB, ...) for a span of a test and
// puts back the value it had when the span ends, also when an assertion ends the test early: a
// global left pointing at a test's destroyed object would break every later test of the program.
namespace testsupport {

template <class T>
class ScopedGlobal {
public:
    ScopedGlobal(T*& global, T* value) : m_global(global), m_old(global) { m_global = value; }
    ~ScopedGlobal() { m_global = m_old; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T*& m_global;
    T* m_old;
};

}  // namespace testsupport
