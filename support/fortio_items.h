// Items of a data transfer: views of scalars and arrays, consumed element by
// element by a format (the way a Fortran I/O list is).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fortio {

// Variables, arrays and views become type-tagged pointers with an element count, the type tag
// being settled at compile time. make_out_item and make_in_item strip references and const, branch
// on the shape of the argument and ask scalar_type for the tag of one element. An item owns
// nothing, so the caller's data must stay alive and unmoved while the item is in use. Output takes
// plain char data as one text, while input refuses it at compile time.
enum class item_type : std::uint8_t {
  i8, i16, i32, i64,  // integers by width
  f32, f64,           // REAL(4), REAL(8)
  logical,            // bool
  str,                // std::string (input: its size is the declared length; 0 takes the field as it is)
  sview,              // std::string_view (output only)
  chars,              // characters at data, len of them (output only)
};

// One list item: `count` consecutive elements of `type` at `data`.
struct out_item {
  item_type type;
  const void* data;
  std::size_t count;
  std::size_t len;  // chars only: the text's length
};

struct in_item {
  item_type type;
  void* data;
  std::size_t count;
};

namespace detail {

template <class T>
inline constexpr bool is_char_v = std::is_same_v<std::remove_cv_t<T>, char>;

template <class T>
constexpr item_type scalar_type() {
  using U = std::remove_cv_t<T>;
  // bool is itself an integral type, so it must be tested before the integer branch, which would
  // tag it i8.
  if constexpr (std::is_same_v<U, bool>) {
    return item_type::logical;
  } else if constexpr (std::is_same_v<U, float>) {
    return item_type::f32;
  } else if constexpr (std::is_same_v<U, double>) {
    return item_type::f64;
  } else if constexpr (std::is_same_v<U, std::string>) {
    return item_type::str;
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    return item_type::sview;
  } else if constexpr (std::is_integral_v<U> && !is_char_v<U>) {
    // The size alone picks the tag, so long follows the platform. signed char and unsigned char
    // land here as i8 numbers; only plain char counts as text.
    if constexpr (sizeof(U) == 1) return item_type::i8;
    else if constexpr (sizeof(U) == 2) return item_type::i16;
    else if constexpr (sizeof(U) == 4) return item_type::i32;
    else return item_type::i64;
  } else {
    // The condition depends on U, so it fires only when this branch is instantiated for an
    // unsupported type.
    static_assert(sizeof(U) == 0, "fortio: unsupported item type");
    return item_type::i32;
  }
}

// These traits match the exact type only, so callers strip const and references first.
template <class T>
struct is_span : std::false_type {};
template <class T, std::size_t N>
struct is_span<std::span<T, N>> : std::true_type {};
template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

}  // namespace detail

template <class T>
out_item make_out_item(const T& v) {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_array_v<U>) {
    using E = std::remove_cv_t<std::remove_extent_t<U>>;
    if constexpr (detail::is_char_v<E>) {
      // The length stops at the first NUL, not at the array's extent: a char[8] holding "abc"
      // gives 3.
      return out_item{item_type::chars, v, 1, std::strlen(v)};
    } else {
      return out_item{detail::scalar_type<E>(), v, std::extent_v<U>, 0};
    }
  } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    return out_item{item_type::chars, v, 1, v ? std::strlen(v) : 0};
  } else if constexpr (detail::is_char_v<U>) {
    return out_item{item_type::chars, &v, 1, 1};
  } else if constexpr (detail::is_span<U>::value || detail::is_std_array<U>::value || detail::is_vector<U>::value) {
    using E = std::remove_cv_t<typename U::value_type>;
    static_assert(!std::is_same_v<U, std::vector<bool>>, "fortio: std::vector<bool> is not contiguous");
    if constexpr (detail::is_char_v<E>) {
      // Here the full size counts, embedded NULs included. An empty char container is still one
      // item element with length 0, whereas an empty numeric one has count 0 and item_cursor skips
      // it.
      return out_item{item_type::chars, v.data(), 1, v.size()};
    } else {
      return out_item{detail::scalar_type<E>(), v.data(), v.size(), 0};
    }
  } else {
    return out_item{detail::scalar_type<U>(), &v, 1, 0};
  }
}

template <class T>
in_item make_in_item(T&& v) {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_array_v<U>) {
    using E = std::remove_extent_t<U>;
    return in_item{detail::scalar_type<E>(), v, std::extent_v<U>};
  } else if constexpr (detail::is_span<U>::value || detail::is_std_array<U>::value || detail::is_vector<U>::value) {
    static_assert(!std::is_same_v<U, std::vector<bool>>, "fortio: std::vector<bool> is not contiguous");
    using E = typename U::value_type;
    // Dereferencing data() yields a reference, whose const shows only once the reference is
    // removed; this catches std::span<const int> as well as a const vector.
    static_assert(!std::is_const_v<std::remove_reference_t<decltype(*v.data())>>, "fortio: input into a const view");
    return in_item{detail::scalar_type<E>(), v.data(), v.size()};
  } else {
    // T deduces to a reference only for an lvalue, so a temporary scalar stops here.
    static_assert(std::is_lvalue_reference_v<T>, "fortio: input item must be a variable or a view");
    static_assert(!std::is_const_v<std::remove_reference_t<T>>, "fortio: input into a const variable");
    static_assert(!std::is_same_v<U, std::string_view>, "fortio: cannot read into a string_view");
    return in_item{detail::scalar_type<U>(), &v, 1};
  }
}

}  // namespace fortio
