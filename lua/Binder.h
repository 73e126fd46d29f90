#pragma once
// The class binder: host types under dotted names, one short list per class.
//
//   lua::Class<ResourceMgr, Singleton>(state, "VAvivozozo.ResourceMgr")   // base bound first
//       .Constructor<>()                                     // ResourceMgr.New() / ResourceMgr()
//       .Constructor<std::string, int>(lua::Defaults{1})     // overloads by count and kind; defaults
//       .Function("LoadAsset", &ResourceMgr::LoadAsset)      // instance (member pointer) or static
//       .Function("Find", lua::Select<Asset*(std::string_view)>(&ResourceMgr::Find))  // one C++ overload
//       .Method("Describe", [](ResourceMgr& self, int n) { ... })                     // a lambda with self
//       .Static("Instance", &ResourceMgr::Instance)
//       .Property("Timeout", &ResourceMgr::Timeout, &ResourceMgr::Timeout)            // get/set pair
//       .Field("count", &ResourceMgr::count)
//       .Enum<LoadMode>("LoadMode", {{"Sync", LoadMode::Sync}, {"Async", LoadMode::Async}});
//
// Lua sees a class table at the dotted name (nested tables for the namespaces) holding the static functions,
// the constructors (`New`, and calling the table), the enumerations and the instance functions; an instance
// is a host object with the methods, properties and fields of its class and its bases. A name registered
// twice is an overload set, chosen at the call by argument count and kinds (the first that fits, in the order
// registered); a form whose parameter list the name has already is not added again, so a class bound again
// (by a second list, in either order) is completed, never doubled. What is bound is recorded with its types
// (lua/Registry.h). Arguments a function declares with defaults may be omitted (or nil). A function returning
// a std::tuple or std::pair, or a type with a lua::ResultsOf specialisation (how out-parameters cross), gives
// Lua one result per element.
//
// Errors: a wrong argument is the Lua error "bad argument #<n> to '<Class.Function>' (<what>)"; an exception
// a host function throws is a Lua error with the exception's text; both can be caught with pcall. No Lua
// error is raised from a frame that still holds C++ objects.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/Reference.h"
#include "lua/Registry.h"
#include "lua/TypeNames.h"

namespace lua {

// Trailing default arguments of a function: lua::Defaults{1, std::string("x")}.
template <class... D>
struct Defaults {
    std::tuple<D...> values;
    Defaults(D... d) : values(std::move(d)...) {}
};

// How a type returned by a host function crosses as several results:
//   template <> struct lua::ResultsOf<IpAndPort> {
//       static auto Tie(const IpAndPort& v) { return std::tie(v.ip, v.port); }
//   };
template <class T>
struct ResultsOf;

// One overload of an overloaded C++ member or function: lua::Select<int(int) const>(&Foo::Bar).
template <class Sig, class C>
constexpr auto Select(Sig C::*member) {
    return member;
}
template <class Sig>
constexpr auto Select(Sig* function) {
    return function;
}

enum class Publish { Global, Hidden };

namespace detail {

// ---- signatures
template <class F>
struct FnInfo : FnInfo<decltype(&F::operator())> {
    static constexpr bool kMemberPtr = false;
};
template <class R, class... A>
struct FnInfo<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Owner = void;
    static constexpr bool kMemberPtr = false;
};
template <class R, class... A>
struct FnInfo<R (*)(A...) noexcept> : FnInfo<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnInfo<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Owner = C;
    static constexpr bool kMemberPtr = true;
};
template <class R, class C, class... A>
struct FnInfo<R (C::*)(A...) const> : FnInfo<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnInfo<R (C::*)(A...) noexcept> : FnInfo<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnInfo<R (C::*)(A...) const noexcept> : FnInfo<R (C::*)(A...)> {};

template <class Tuple>
struct TupleTail;
template <>
struct TupleTail<std::tuple<>> {
    using Head = void;
    using Type = std::tuple<>;
};
template <class H, class... T>
struct TupleTail<std::tuple<H, T...>> {
    using Head = H;
    using Type = std::tuple<T...>;
};

template <class T>
struct IsTupleLike : std::false_type {};
template <class... A>
struct IsTupleLike<std::tuple<A...>> : std::true_type {};
template <class A, class B>
struct IsTupleLike<std::pair<A, B>> : std::true_type {};

// ---- parameters: how a declared parameter type is read and kept for the call
template <class P>
struct Param {
    using B = Bare<P>;
    using V = Value<B>;
    using Stored = decltype(V::Get(std::declval<lua_State*>(), 0));
    static constexpr bool kNilable = NilableOf<V>();
    static Stored Get(lua_State* L, int idx) { return V::Get(L, idx); }
    static bool Is(lua_State* L, int idx) { return V::Is(L, idx); }
    static decltype(auto) Pass(Stored& s) { return std::move(s); }
    template <class Dv>
    static Stored FromDefault(const Dv& d) {
        return Stored(d);
    }
};

// References to host objects are kept as pointers (no copy); other `const T&` parameters as values.
template <class T>
struct ObjectParam {
    using B = std::remove_cv_t<T>;
    using Stored = T*;
    static constexpr bool kNilable = false;
    static Stored Get(lua_State* L, int idx) {
        return static_cast<T*>(ToPointer(L, idx, TypeId<B>(), typeid(B), false, nullptr));
    }
    static bool Is(lua_State* L, int idx) { return IsPointer(L, idx, TypeId<B>(), false); }
    static T& Pass(Stored& s) { return *s; }
    template <class Dv>
    static Stored FromDefault(const Dv& d) {
        return const_cast<T*>(&d);
    }
};
// Host containers and byte arrays by non-const reference: the host object itself (a Lua table cannot be
// changed in place, so only the host object is accepted).
template <class T>
struct IsBoxedContainer : std::false_type {};
template <class T, class A>
struct IsBoxedContainer<std::vector<T, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsBoxedContainer<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsBoxedContainer<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
requires(ObjectOf<Value<std::remove_cv_t<T>>>()) struct Param<T&> : ObjectParam<T> {
};
template <class T>
requires(!ObjectOf<Value<std::remove_cv_t<T>>>() && !std::is_const_v<T>) struct Param<T&> : ObjectParam<T> {
    static_assert(IsBoxedContainer<std::remove_cv_t<T>>::value ||
                      std::is_same_v<std::remove_cv_t<T>, engine::Bytes>,
                  "a non-const reference parameter must be a host object, list, map or byte array; return "
                  "out-values as a tuple");
};
template <class T>
requires(!ObjectOf<Value<std::remove_cv_t<T>>>() && std::is_const_v<T>) struct Param<T&>
    : Param<std::remove_cv_t<T>> {
    using Base = Param<std::remove_cv_t<T>>;
    static const typename Base::Stored& Pass(typename Base::Stored& s) { return s; }
};
template <class T>
struct Param<T&&> : Param<T> {};

// ---- the arguments of one function, read from Lua index `first` on
template <class Params, class D>
struct ArgList;
template <class... P, class... D>
struct ArgList<std::tuple<P...>, std::tuple<D...>> {
    static constexpr int kCount = sizeof...(P);
    static constexpr int kFirstDefault = kCount - static_cast<int>(sizeof...(D));
    static_assert(kFirstDefault >= 0, "more defaults than parameters");
    using Tuple = std::tuple<P...>;

    // Arguments given, not counting trailing nils beyond the parameters (for overload resolution).
    static int Count(lua_State* L, int first) {
        int n = lua_gettop(L) - first + 1;
        if (n < 0) n = 0;
        while (n > kCount && lua_isnil(L, first + n - 1))
            --n;
        return n;
    }
    template <size_t I>
    static typename Param<std::tuple_element_t<I, Tuple>>::Stored Fetch(lua_State* L, int first,
                                                                        const std::tuple<D...>& d) {
        using Pm = Param<std::tuple_element_t<I, Tuple>>;
        int idx = first + static_cast<int>(I);
        if constexpr (static_cast<int>(I) >= kFirstDefault) {
            if (lua_isnoneornil(L, idx))
                return Pm::FromDefault(std::get<I - static_cast<size_t>(kFirstDefault)>(d));
        }
        return Pm::Get(L, idx);
    }
    template <class F, size_t... I>
    static decltype(auto) CallI([[maybe_unused]] lua_State* L, [[maybe_unused]] int first,
                                [[maybe_unused]] const std::tuple<D...>& d, F& f, std::index_sequence<I...>) {
        std::tuple<typename Param<P>::Stored...> args{Fetch<I>(L, first, d)...};
        return f(Param<P>::Pass(std::get<I>(args))...);
    }
    // Reads the arguments and calls f with them. Arguments beyond the parameters are ignored, as Lua's own
    // functions do (overloads are told apart by count, see Matches).
    template <class F>
    static decltype(auto) Call(lua_State* L, int first, const std::tuple<D...>& d, F&& f) {
        return CallI(L, first, d, f, std::index_sequence_for<P...>{});
    }
    template <size_t I>
    static bool MatchOne(lua_State* L, int first, int n) {
        using Pm = Param<std::tuple_element_t<I, Tuple>>;
        int idx = first + static_cast<int>(I);
        if (static_cast<int>(I) >= n) return static_cast<int>(I) >= kFirstDefault || Pm::kNilable;
        if (static_cast<int>(I) >= kFirstDefault && lua_isnil(L, idx)) return true;
        return Pm::Is(L, idx);
    }
    template <size_t... I>
    static bool MatchI([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] int n,
                       std::index_sequence<I...>) {
        return (MatchOne<I>(L, first, n) && ...);
    }
    static bool Matches(lua_State* L, int first) {
        int n = Count(L, first);
        if (n > kCount) return false;
        return MatchI(L, first, n, std::index_sequence_for<P...>{});
    }
};

// ---- results
template <class R>
void PushOne(lua_State* L, R&& v) {
    using B = Bare<R>;
    if constexpr (std::is_lvalue_reference_v<R> && ObjectOf<Value<B>>())
        Value<B*>::Push(L, const_cast<B*>(&v));  // a reference to a host object: that object, not a copy
    else
        Value<B>::Push(L, std::forward<R>(v));
}

template <class R>
int PushResult(lua_State* L, R&& v) {
    using B = Bare<R>;
    if constexpr (IsTupleLike<B>::value) {
        return std::apply(
            [L](auto&&... e) {
                (PushOne<decltype(e)>(L, std::forward<decltype(e)>(e)), ...);
                return static_cast<int>(sizeof...(e));
            },
            std::forward<R>(v));
    } else if constexpr (requires { ResultsOf<B>::Tie(v); }) {
        // Out-values are copied: the record they come from is gone after the call.
        return std::apply(
            [L](const auto&... e) {
                (Value<Bare<decltype(e)>>::Push(L, e), ...);
                return static_cast<int>(sizeof...(e));
            },
            ResultsOf<B>::Tie(v));
    } else {
        PushOne<R>(L, std::forward<R>(v));
        return 1;
    }
}

template <class R, class F>
int RunAndPush(lua_State* L, F&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return 0;
    } else {
        return PushResult<R>(L, call());
    }
}

// ---- bound functions
struct Callable {
    State* state = nullptr;
    std::string name;  // "VAvivozozo.Foo.Bar", for messages
    virtual ~Callable() = default;
    virtual int Invoke(lua_State* L) = 0;
    // Arity and kinds fit (for overload resolution).
    virtual bool Matches(lua_State* L) = 0;
};

struct OverloadSet final : Callable {
    std::vector<Callable*> overloads;  // kept by the state
    int Invoke(lua_State* L) override;
    bool Matches(lua_State* L) override;
};

// A function that takes the Lua state and does its own conversions, inside the same guard.
using RawSignature = int (*)(lua_State*);

enum class Mode { Static, Member, Method };

template <class T>
T* Self(lua_State* L) {
    return static_cast<T*>(ToPointer(L, 1, TypeId<T>(), typeid(T), false, nullptr));
}
// The same with the state known (the fast path of every instance function).
template <class T>
T* Self(lua_State* L, State* state) {
    if (void* p = state->LivePointer(L, 1, TypeId<T>())) return static_cast<T*>(p);
    return Self<T>(L);
}

template <class T, class F, Mode M, class D>
struct FunctionRecord final : Callable {
    using Info = FnInfo<F>;
    using R = typename Info::Ret;
    using AllArgs = typename Info::Args;
    static constexpr bool kRaw = std::is_same_v<AllArgs, std::tuple<lua_State*>> && std::is_same_v<R, int>;
    using Params = std::conditional_t<M == Mode::Method && !kRaw, typename TupleTail<AllArgs>::Type, AllArgs>;
    using AL = ArgList<std::conditional_t<kRaw, std::tuple<>, Params>, D>;
    static constexpr int kFirst = M == Mode::Static ? 1 : 2;
    static constexpr size_t kDefaults = std::tuple_size_v<D>;
    // A function known from its type alone (a captureless lambda, a lua::Fn constant) with no defaults needs
    // nothing from the record until an error is reported: its thunk skips the record on the way in.
    static constexpr bool kStateless =
        std::is_empty_v<F> && std::is_default_constructible_v<F> && std::tuple_size_v<D> == 0;

    F fn;
    D defaults;
    FunctionRecord(F f, D d) : fn(std::move(f)), defaults(std::move(d)) {}

    static int Body(lua_State* L, State* state, F& fn, const D& defaults) {
        if constexpr (kRaw) {
            return fn(L);
        } else if constexpr (M == Mode::Static) {
            return RunAndPush<R>(L, [&]() -> R {
                return AL::Call(L, kFirst, defaults,
                                [&](auto&&... a) -> R { return fn(std::forward<decltype(a)>(a)...); });
            });
        } else if constexpr (M == Mode::Member) {
            T* self = Self<T>(L, state);
            return RunAndPush<R>(L, [&]() -> R {
                return AL::Call(L, kFirst, defaults, [&](auto&&... a) -> R {
                    return std::invoke(fn, self, std::forward<decltype(a)>(a)...);
                });
            });
        } else {
            using S = typename TupleTail<AllArgs>::Head;
            T* self = Self<T>(L, state);
            return RunAndPush<R>(L, [&]() -> R {
                return AL::Call(L, kFirst, defaults, [&](auto&&... a) -> R {
                    if constexpr (std::is_pointer_v<S>)
                        return fn(self, std::forward<decltype(a)>(a)...);
                    else
                        return fn(*self, std::forward<decltype(a)>(a)...);
                });
            });
        }
    }
    static int Stateless(lua_State* L, State* state) {
        F f{};
        return Body(L, state, f, D{});
    }
    int Invoke(lua_State* L) override { return Body(L, state, fn, defaults); }
    bool Matches(lua_State* L) override {
        if constexpr (M != Mode::Static) {
            if (!IsPointer(L, 1, TypeId<T>(), false)) return false;
        }
        if constexpr (kRaw)
            return true;
        else
            return AL::Matches(L, kFirst);
    }
};

// A function or member function pointer as a constant of its own type: lua::Class's Function<&T::Bar>(...)
// form, whose calls need no look-up of the bound record.
template <auto F>
struct Constant {
    template <class... A>
    decltype(auto) operator()(A&&... a) const {
        return std::invoke(F, std::forward<A>(a)...);
    }
};
template <auto F>
struct FnInfo<Constant<F>> : FnInfo<decltype(F)> {};

// ---- the registry's record of a bound function (lua/Registry.h)
// The names of what a function returning R gives Lua: nothing, one value, or one per element (tuples,
// pairs, records with a lua::ResultsOf specialisation).
template <class R>
std::vector<TypeNameFn> ResultNames() {
    using B = Bare<R>;
    if constexpr (std::is_void_v<R>) {
        return {};
    } else if constexpr (IsTupleLike<B>::value) {
        return []<size_t... I>(std::index_sequence<I...>) {
            return std::vector<TypeNameFn>{&TypeNameOf<std::tuple_element_t<I, B>>...};
        }
        (std::make_index_sequence<std::tuple_size_v<B>>{});
    } else if constexpr (requires(const B& v) { ResultsOf<B>::Tie(v); }) {
        using Tied = decltype(ResultsOf<B>::Tie(std::declval<const B&>()));
        return TypeNamesOf<std::remove_cvref_t<Tied>>::Get();
    } else {
        return {&TypeNameOf<R>};
    }
}

template <class Rec>
FormRecord FormOf() {
    FormRecord form;
    if constexpr (Rec::kRaw) {
        form.raw = true;
        form.params = typeid(lua_State*);
    } else {
        form.args = TypeNamesOf<typename Rec::Params>::Get();
        form.optional = Rec::kDefaults;
        form.results = ResultNames<typename Rec::R>();
        form.params = typeid(typename Rec::Params);
    }
    return form;
}

// A constant's value as text for the registry (JSON's form, which is Lua's for these values); "" for values
// of other kinds.
std::string ValueText(const engine::Json& value);
template <class V>
std::string ConstantText(const V& value) {
    if constexpr (std::is_same_v<V, bool> || std::is_arithmetic_v<V>)
        return ValueText(engine::Json(value));
    else if constexpr (std::is_enum_v<V>)
        return ValueText(engine::Json(static_cast<std::underlying_type_t<V>>(value)));
    else if constexpr (std::is_convertible_v<const V&, std::string_view>)
        return ValueText(engine::Json(std::string(std::string_view(value))));
    else
        return "";
}
template <class E>
std::string EnumText(std::initializer_list<std::pair<std::string_view, E>> values) {
    std::string out;
    for (const auto& [key, value] : values) {
        if (!out.empty()) out += ", ";
        out += std::string(key) + " = " + ConstantText(value);
    }
    return out;
}

// Message of a failed call, pushed for lua_error; always returns -1.
int PushArgError(lua_State* L, const std::string& function, const ArgError& e);
int PushHostError(lua_State* L, const char* what);

template <class C>
constexpr bool IsStateless() {
    if constexpr (requires { C::kStateless; })
        return C::kStateless;
    else
        return false;
}

inline Callable* RecordOf(lua_State* L) {
    return static_cast<Callable*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Runs a bound function with every C++ exception caught; a failure pushes its message and gives -1. The
// record (upvalue 1) names the state; the state's current thread is set to L for the call only when it is
// another thread (a coroutine calling the host), so that host calls into Lua run on L's stack.
template <class C>
int RunGuarded(lua_State* L) {
    C* c = static_cast<C*>(RecordOf(L));
    State* state = c->state;
    lua_State* const saved = state->CurrentThread();
    if (saved != L) state->SwapCurrent(L);
    int n;
    try {
        if constexpr (IsStateless<C>())
            n = C::Stateless(L, state);
        else
            n = c->C::Invoke(L);
    } catch (const ArgError& e) {
        n = PushArgError(L, c->name, e);
    } catch (const std::exception& e) {
        n = PushHostError(L, e.what());
    } catch (...) {
        n = PushHostError(L, "unknown host exception");
    }
    if (saved != L) state->SwapCurrent(saved);
    return n;
}

// The lua_CFunction of every bound function: the record is upvalue 1. The Lua error is raised here, after
// every C++ object of the call is gone.
template <class C>
int Thunk(lua_State* L) {
    int n = RunGuarded<C>(L);
    if (n < 0) return lua_error(L);
    return n;
}

// Registration into the Lua class record (lua/Binder.cpp).
void PushClassTable(lua_State* L, const ClassInfo& cls, const char* which);
void SetClassMember(State& state, const ClassInfo& cls, const char* which, std::string_view name,
                    lua_CFunction fn, Callable* record);
void AddFunction(State& state, ClassInfo& cls, std::string_view name, bool instance,
                 std::unique_ptr<Callable> record, lua_CFunction single);
void SetClassValue(State& state, const ClassInfo& cls, std::string_view name);  // pops the value
ClassInfo& OpenClass(State& state, size_t typeId, std::type_index type, std::string_view name,
                     Publish publish, size_t baseTypeId, bool hasBase);
void RequireUsable(State& state);

template <class... D>
std::tuple<D...> TupleOf(Defaults<D...>&& d) {
    return std::move(d.values);
}

}  // namespace detail

template <class T, class Base = void>
class Class {
public:
    Class(State& state, std::string_view dottedName, Publish publish = Publish::Global) : m_state(state) {
        static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>, "Base must be a base class of T");
        size_t baseId = 0;
        if constexpr (!std::is_void_v<Base>) baseId = detail::TypeId<Base>();
        m_cls = &detail::OpenClass(state, detail::TypeId<T>(), typeid(T), dottedName, publish, baseId,
                                   !std::is_void_v<Base>);
        if constexpr (!std::is_void_v<Base>) {
            if (!m_cls->toBase)
                m_cls->toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
        }
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            m_cls->toObject = [](void* p) -> engine::Object* { return static_cast<T*>(p); };
            m_cls->fromObject = [](engine::Object* o) -> void* { return dynamic_cast<T*>(o); };
        }
    }

    // T(A...), owned by Lua (shared with the host when the host takes a std::shared_ptr<T>).
    template <class... A, class... D>
    Class& Constructor(Defaults<D...> defaults = {}) {
        static_assert(!std::is_base_of_v<engine::Object, T>, "engine objects are made by a Factory");
        auto make = [](A... args) { return std::make_shared<T>(std::forward<A>(args)...); };
        return Add<detail::Mode::Static>("New", false, make, std::move(defaults));
    }
    // A constructor form that makes the object itself (returns std::shared_ptr<T>, T by value, or T* for
    // engine objects and objects owned elsewhere).
    template <class F, class... D>
    Class& Factory(F factory, Defaults<D...> defaults = {}) {
        return Add<detail::Mode::Static>("New", false, std::move(factory), std::move(defaults));
    }
    // A member function pointer is an instance function; any other function or callable a static one.
    template <class F, class... D>
    Class& Function(std::string_view name, F f, Defaults<D...> defaults = {}) {
        if constexpr (std::is_member_function_pointer_v<F>)
            return Add<detail::Mode::Member>(name, true, f, std::move(defaults));
        else
            return Add<detail::Mode::Static>(name, false, std::move(f), std::move(defaults));
    }
    // An instance function: a member function pointer, or a callable whose first parameter is the object
    // (T&, const T& or T*). A callable taking only lua_State* (returning the result count) converts itself.
    template <class F, class... D>
    Class& Method(std::string_view name, F f, Defaults<D...> defaults = {}) {
        if constexpr (std::is_member_function_pointer_v<F>)
            return Add<detail::Mode::Member>(name, true, f, std::move(defaults));
        else
            return Add<detail::Mode::Method>(name, true, std::move(f), std::move(defaults));
    }
    template <class F, class... D>
    Class& Static(std::string_view name, F f, Defaults<D...> defaults = {}) {
        return Add<detail::Mode::Static>(name, false, std::move(f), std::move(defaults));
    }
    // The same with the function as a template argument (Function<&T::Bar>("Bar")): the fastest call.
    template <auto F, class... D>
    Class& Function(std::string_view name, Defaults<D...> defaults = {}) {
        if constexpr (std::is_member_function_pointer_v<decltype(F)>)
            return Add<detail::Mode::Member>(name, true, detail::Constant<F>{}, std::move(defaults));
        else
            return Add<detail::Mode::Static>(name, false, detail::Constant<F>{}, std::move(defaults));
    }
    template <auto F, class... D>
    Class& Method(std::string_view name, Defaults<D...> defaults = {}) {
        if constexpr (std::is_member_function_pointer_v<decltype(F)>)
            return Add<detail::Mode::Member>(name, true, detail::Constant<F>{}, std::move(defaults));
        else
            return Add<detail::Mode::Method>(name, true, detail::Constant<F>{}, std::move(defaults));
    }
    template <auto F, class... D>
    Class& Static(std::string_view name, Defaults<D...> defaults = {}) {
        return Add<detail::Mode::Static>(name, false, detail::Constant<F>{}, std::move(defaults));
    }

    // ---- properties: fields for Lua (obj.Name, obj.Name = v)
    template <class C, class G>
    Class& Property(std::string_view name, G (C::*get)() const) {
        return Getter<detail::Mode::Member>(name, get);
    }
    template <class C, class G>
    Class& Property(std::string_view name, G (C::*get)()) {
        return Getter<detail::Mode::Member>(name, get);
    }
    template <class C, class G, class C2, class S, class R>
    Class& Property(std::string_view name, G (C::*get)() const, R (C2::*set)(S)) {
        Getter<detail::Mode::Member>(name, get);
        return Setter<detail::Mode::Member>(name, set);
    }
    template <class C, class G, class C2, class S, class R>
    Class& Property(std::string_view name, G (C::*get)(), R (C2::*set)(S)) {
        Getter<detail::Mode::Member>(name, get);
        return Setter<detail::Mode::Member>(name, set);
    }
    // Callables: get(T&) -> V, set(T&, V).
    template <class G>
    requires(!std::is_member_function_pointer_v<G>) Class& Property(std::string_view name, G get) {
        return Getter<detail::Mode::Method>(name, std::move(get));
    }
    template <class G, class S>
    requires(!std::is_member_function_pointer_v<G> &&
             !std::is_member_function_pointer_v<S>) Class& Property(std::string_view name, G get, S set) {
        Getter<detail::Mode::Method>(name, std::move(get));
        return Setter<detail::Mode::Method>(name, std::move(set));
    }
    // A data member: read-write, read-only when it is const.
    template <class M, class C>
    Class& Field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
        Getter<detail::Mode::Method>(name, [member](T& self) -> const M& { return self.*member; });
        if constexpr (!std::is_const_v<M>)
            Setter<detail::Mode::Method>(
                name, [member](T& self, detail::Bare<M> v) { self.*member = std::move(v); });
        return *this;
    }
    template <class M, class C>
    Class& ReadOnlyField(std::string_view name, M C::*member) {
        return Getter<detail::Mode::Method>(name, [member](T& self) -> const M& { return self.*member; });
    }
    // Static properties: get() -> V, set(V).
    template <class G>
    Class& StaticProperty(std::string_view name, G get) {
        return Accessor<detail::Mode::Static>("sgetters", name, std::move(get));
    }
    template <class G, class S>
    Class& StaticProperty(std::string_view name, G get, S set) {
        Accessor<detail::Mode::Static>("sgetters", name, std::move(get));
        return Accessor<detail::Mode::Static>("ssetters", name, std::move(set));
    }
    // A static variable: read-write, read-only when it is const.
    template <class V>
    Class& StaticField(std::string_view name, V* variable) {
        Accessor<detail::Mode::Static>("sgetters", name, [variable]() -> const V& { return *variable; });
        if constexpr (!std::is_const_v<V>)
            Accessor<detail::Mode::Static>("ssetters", name,
                                           [variable](std::remove_cv_t<V> v) { *variable = std::move(v); });
        return *this;
    }
    // A constant in the class table.
    template <class V>
    Class& Constant(std::string_view name, const V& value) {
        detail::RequireUsable(m_state);
        lua::Push(m_state.CurrentThread(), value);
        detail::SetClassValue(m_state, *m_cls, name);
        detail::MemberRecord& m = detail::MemberOf(m_cls->members, MemberKind::Constant, name);
        m.get = &detail::TypeNameOf<V>;
        m.value = detail::ConstantText(value);
        return *this;
    }
    // An enumeration as a table of numbers in the class table (Foo.Kind.A).
    template <class E>
    Class& Enum(std::string_view name, std::initializer_list<std::pair<std::string_view, E>> values) {
        detail::RequireUsable(m_state);
        lua_State* L = m_state.CurrentThread();
        lua_createtable(L, 0, static_cast<int>(values.size()));
        for (const auto& [key, value] : values) {
            lua_pushlstring(L, key.data(), key.size());
            Value<E>::Push(L, value);
            lua_rawset(L, -3);
        }
        detail::SetClassValue(m_state, *m_cls, name);
        detail::MemberOf(m_cls->members, MemberKind::Enumeration, name).value = detail::EnumText(values);
        return *this;
    }
    // obj[key] for keys that are not members: get(T&, K) -> V, set(T&, K, V).
    template <class G>
    Class& Indexer(G get) {
        return Accessor<detail::Mode::Method>("spec", "indexget", std::move(get));
    }
    template <class G, class S>
    Class& Indexer(G get, S set) {
        Accessor<detail::Mode::Method>("spec", "indexget", std::move(get));
        return Accessor<detail::Mode::Method>("spec", "indexset", std::move(set));
    }
    // #obj: len(T&) -> number.
    template <class F>
    Class& Length(F len) {
        return Accessor<detail::Mode::Method>("spec", "len", std::move(len));
    }
    // A plain lua_CFunction as a static function. It runs without the binder's guard: it must not throw and
    // must not raise Lua errors from frames holding C++ objects.
    Class& Raw(std::string_view name, lua_CFunction fn) {
        detail::RequireUsable(m_state);
        detail::SetClassMember(m_state, *m_cls, "cls", name, fn, nullptr);
        detail::FormRecord raw;
        raw.raw = true;
        raw.params = typeid(lua_CFunction);
        detail::MemberOf(m_cls->members, MemberKind::Function, name).forms = {std::move(raw)};
        return *this;
    }

    State& GetState() const { return m_state; }
    const detail::ClassInfo& Info() const { return *m_cls; }

private:
    std::string QualifiedName(std::string_view name) const {
        std::string q = m_cls->name;
        q += '.';
        q += name;
        return q;
    }
    template <detail::Mode M, class F, class... D>
    Class& Add(std::string_view name, bool instance, F f, Defaults<D...> defaults) {
        detail::RequireUsable(m_state);
        using Rec = detail::FunctionRecord<T, F, M, std::tuple<D...>>;
        // A form the member has already (the same class bound again) is not added twice.
        MemberKind kind = instance        ? MemberKind::Method
                          : name == "New" ? MemberKind::Constructor
                                          : MemberKind::Function;
        if (!detail::AddForm(detail::MemberOf(m_cls->members, kind, name), detail::FormOf<Rec>()))
            return *this;
        auto rec = std::make_unique<Rec>(std::move(f), detail::TupleOf(std::move(defaults)));
        rec->state = &m_state;
        rec->name = QualifiedName(name);
        detail::AddFunction(m_state, *m_cls, name, instance, std::move(rec), &detail::Thunk<Rec>);
        return *this;
    }
    template <detail::Mode M, class F>
    Class& Accessor(const char* table, std::string_view name, F f) {
        detail::RequireUsable(m_state);
        using Rec = detail::FunctionRecord<T, F, M, std::tuple<>>;
        auto rec = std::make_unique<Rec>(std::move(f), std::tuple<>{});
        rec->state = &m_state;
        rec->name = QualifiedName(name);
        Rec* r = static_cast<Rec*>(m_state.Keep(std::move(rec)));
        detail::SetClassMember(m_state, *m_cls, table, name, &detail::Thunk<Rec>, r);
        detail::RecordAccessor(*m_cls, table, name, detail::FormOf<Rec>());
        return *this;
    }
    template <detail::Mode M, class F>
    Class& Getter(std::string_view name, F f) {
        return Accessor<M>("getters", name, std::move(f));
    }
    template <detail::Mode M, class F>
    Class& Setter(std::string_view name, F f) {
        return Accessor<M>("setters", name, std::move(f));
    }

    State& m_state;
    detail::ClassInfo* m_cls;
};

// An enumeration at a dotted global name ("VAvivozozo.NAME_ERROR"), as a table of numbers.
template <class E>
void Enum(State& state, std::string_view dotted,
          std::initializer_list<std::pair<std::string_view, E>> values) {
    detail::RequireUsable(state);
    lua_State* L = state.CurrentThread();
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [key, value] : values) {
        lua_pushlstring(L, key.data(), key.size());
        Value<E>::Push(L, value);
        lua_rawset(L, -3);
    }
    Table t(state.MakeRef(L, -1, std::string(dotted), false));
    lua_pop(L, 1);
    state.SetGlobal(dotted, t);
    detail::MemberRecord record;
    record.name = std::string(dotted);
    record.kind = MemberKind::Enumeration;
    record.value = detail::EnumText(values);
    state.AddGlobal(std::move(record));
}

// A host function as a global function at a dotted name, with the binder's conversions and guard.
template <class F, class... D>
void GlobalFunction(State& state, std::string_view dotted, F f, Defaults<D...> defaults = {}) {
    detail::RequireUsable(state);
    struct Global {};
    using Rec = detail::FunctionRecord<Global, F, detail::Mode::Static, std::tuple<D...>>;
    auto rec = std::make_unique<Rec>(std::move(f), detail::TupleOf(std::move(defaults)));
    rec->state = &state;
    rec->name = std::string(dotted);
    Rec* r = static_cast<Rec*>(state.Keep(std::move(rec)));
    lua_State* L = state.CurrentThread();
    lua_pushlightuserdata(L, r);
    lua_pushcclosure(L, &detail::Thunk<Rec>, 1);
    Function fn(state.MakeRef(L, -1, std::string(dotted), false));
    lua_pop(L, 1);
    state.SetGlobal(dotted, fn);
    detail::MemberRecord record;
    record.name = std::string(dotted);
    record.kind = MemberKind::Function;
    record.forms.push_back(detail::FormOf<Rec>());
    state.AddGlobal(std::move(record));
}

// The std::function conversion's call from Lua (declared in lua/Reference.h).
template <class R, class... A>
int Value<std::function<R(A...)>>::CallHost(lua_State* L, detail::HostFunction* self) {
    Fn& fn = *static_cast<Fn*>(self->fn.get());
    using AL = detail::ArgList<std::tuple<A...>, std::tuple<>>;
    return detail::RunAndPush<R>(L, [&]() -> R {
        return AL::Call(L, 2, std::tuple<>{},
                        [&](auto&&... a) -> R { return fn(std::forward<decltype(a)>(a)...); });
    });
}

}  // namespace lua
