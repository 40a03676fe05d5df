#pragma once
// The pattern every settings class follows. Each class lists its keys once, in one table of
// (section, key, default text, member or property, range); LoadAttr, DefaultAttr and SaveAttr all
// walk that table, so a key's name, default and clamp are written in one place only.
//
// - Load reads every key with its default text, takes the leading number of numeric keys, clamps
//   it to the range and cuts it toward zero to a multiple of the step. Nothing is written back.
// - Default sets the default text through the same conversion, in memory only (a property's set
//   operation may still write, as ScreenSplit does).
// - Save writes every key as text: whole numbers in decimal, fractions with a decimal point, texts
//   as they are.
#include <QString>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <variant>

#include "common/funlib/Settings.h"
#include "common/funlib/Values.h"
#include "common/vb/Convert.h"

namespace attr {

// The application name under which the viewer's settings live.
[[nodiscard]] inline QString App() {
    return QStringLiteral("Calvora");
}

struct Range {
    int32_t lo = std::numeric_limits<int32_t>::min();
    int32_t hi = std::numeric_limits<int32_t>::max();
    // After clamping, the value is cut toward zero to a multiple of this (1: unchanged).
    int32_t step = 1;
};

// A whole-number or text setting kept behind get and set operations with side effects.
template <class C>
struct LongProperty {
    int32_t (C::*get)() const;
    void (C::*set)(int32_t);
};
template <class C>
struct TextProperty {
    QString (C::*get)() const;
    void (C::*set)(const QString&);
};

enum Flag : uint8_t {
    kNone = 0,
    kNoLoad = 1,     // written by SaveAttr but loaded elsewhere (the user colours of style 4)
    kNoDefault = 2,  // DefaultAttr leaves the value as it is
};

template <class C>
struct Key {
    using Target = std::variant<int32_t C::*, float C::*, QString C::*, LongProperty<C>, TextProperty<C>>;
    const char* section;
    const char* key;
    const char* def;  // the built-in default, as the text the store would hold
    Target target;
    Range range{};
    uint8_t flags = kNone;
};

// The leading number of a text, clamped and cut to the range's step.
[[nodiscard]] inline int32_t ToLong(const QString& text, const Range& r) {
    const int32_t v = mdlFunLib::LimitVar(vb::ValLong(text), r.lo, r.hi);
    return r.step > 1 ? v / r.step * r.step : v;
}

// Sets one key's member from a text.
template <class C>
void Assign(C& obj, const Key<C>& k, const QString& text) {
    std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, int32_t C::*>) {
                obj.*t = ToLong(text, k.range);
            } else if constexpr (std::is_same_v<T, float C::*>) {
                obj.*t = static_cast<float>(vb::Val(text));
            } else if constexpr (std::is_same_v<T, QString C::*>) {
                obj.*t = text;
            } else if constexpr (std::is_same_v<T, LongProperty<C>>) {
                (obj.*t.set)(ToLong(text, k.range));
            } else {
                (obj.*t.set)(text);
            }
        },
        k.target);
}

// One key's member as the store keeps it.
template <class C>
[[nodiscard]] QString Text(const C& obj, const Key<C>& k) {
    return std::visit(
        [&](const auto& t) -> QString {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, int32_t C::*>) {
                return QString::number(obj.*t);
            } else if constexpr (std::is_same_v<T, float C::*>) {
                return mdlFunLib::SingleToStr(obj.*t);
            } else if constexpr (std::is_same_v<T, QString C::*>) {
                return obj.*t;
            } else if constexpr (std::is_same_v<T, LongProperty<C>>) {
                return QString::number((obj.*t.get)());
            } else {
                return (obj.*t.get)();
            }
        },
        k.target);
}

template <class C>
void Load(C& obj, std::span<const Key<C>> keys) {
    for (const Key<C>& k : keys)
        if (!(k.flags & kNoLoad))
            Assign(obj, k,
                   mdlFunLib::MyGetSetting(App(), QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                                           QString::fromLatin1(k.def)));
}

template <class C>
void Default(C& obj, std::span<const Key<C>> keys) {
    for (const Key<C>& k : keys)
        if (!(k.flags & (kNoLoad | kNoDefault))) Assign(obj, k, QString::fromLatin1(k.def));
}

template <class C>
void Save(const C& obj, std::span<const Key<C>> keys) {
    for (const Key<C>& k : keys)
        mdlFunLib::MySaveSetting(App(), QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                                 Text(obj, k));
}

// LoadAttr, DefaultAttr and SaveAttr of a settings class C, walking C::Keys(). The class's own
// constructor runs LoadAttr (a base cannot: the members are not yet there); a class with more to
// do on loading declares its own LoadAttr.
template <class C>
class Settings {
public:
    void LoadAttr() { Load(static_cast<C&>(*this), C::Keys()); }
    void DefaultAttr() { Default(static_cast<C&>(*this), C::Keys()); }
    void SaveAttr() const { Save(static_cast<const C&>(*this), C::Keys()); }

protected:
    Settings() = default;
};

}  // namespace attr
