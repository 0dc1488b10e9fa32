#pragma once
// What a template copy does with a component's fields beyond copying them, declared once beside them.
// A copy of an object tree copies every component, then points each listed reference at its copy in the
// new tree (one outside the tree stays as it is) and gives each listed state field its empty value:
//
//   platform::Handle<platform::TextLabel> Title;       // refers into the tree
//   int openCounter = 0;                             // what is showing, never copied
//   static constexpr auto CopyMembers() {
//       return std::tuple_cat(platform::CopyRemapped(&MsgBoxPanel::Title),
//                             platform::CopyFresh(&MsgBoxPanel::openCounter));
//   }
//
// References are handles, pointers to objects or components, anything with Remap(const CloneMap&)
// (event delegates), records with their own CopyMembers(), and lists or arrays of those. A class that
// declares the list of its own adds its base's list to it: std::tuple_cat(Base::CopyMembers(), ...).
// A listed handle's type must be complete wherever the component is added: include its header.
#include <tuple>

namespace platform {

template <typename Owner, typename Member>
struct CopyRemapDef {
    Member Owner::*member;
};

template <typename Owner, typename Member>
struct CopyFreshDef {
    Member Owner::*member;
};

// References the copy points at the copied tree.
template <typename Owner, typename... Members>
constexpr auto CopyRemapped(Members Owner::*... members) {
    return std::make_tuple(CopyRemapDef<Owner, Members>{members}...);
}

// State the copy starts without: each field is value-initialised.
template <typename Owner, typename... Members>
constexpr auto CopyFresh(Members Owner::*... members) {
    return std::make_tuple(CopyFreshDef<Owner, Members>{members}...);
}

template <typename T>
concept HasCopyMembers = requires {
    T::CopyMembers();
};

}  // namespace platform
