// Space-group tables (module symmetry_tables).
//
// Four constant tables that the symmetry code builds on first use:
//   Spgr_Info      the 612 named space-group settings (number, Hermann-Mauguin and
//                  Hall symbols, Laue class, point group, asymmetric-unit box, code);
//   Wyckoff_Info   the special Wyckoff positions of 273 settings;
//   System_Equiv   the coordinate changes from the International Tables setting of
//                  each of the 230 groups to the settings "ML", "KO", "BC" and "ZA";
//   IT_Generators  the generators of the 230 groups in their standard settings.
//
// The first three are allocatable module arrays: absent before their set_... call,
// written in full by every set_... call (allocated only when absent), released by
// remove_... (which does nothing on an absent table). Positions never change, so an
// index kept by a caller stays valid. IT_Generators exists for the whole run and is
// filled once, by set_it_gen or the first get_generators.
//
// Indices count from 1 as in every interface of the library: Spgr_Info(1) is P 1,
// Spgr_Info(612) is I A 3 D; Wyckoff_Info(j).representatives(k) is the position with
// the k-th Wyckoff letter. Texts are std::string blank-padded to their documented
// widths. The module has no optional arguments.
//
// Errors: only get_generators reports failures, through err_symtab /
// err_symtab_mess; it clears err_symtab (not the message) on entry. The module has
// no procedure that only resets them.
//
// Module state is process-wide and unguarded; the library runs on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_arrays.h"

namespace symmetry_tables {

// ---------------------------------------------------------------------------
// Containers with indices counted from 1.

// An array of N elements indexed 1..N.
template <class T, std::size_t N>
class one_based_array {
public:
    static constexpr int extent = static_cast<int>(N);
    T& operator()(int i) { return data_[static_cast<std::size_t>(i - 1)]; }
    const T& operator()(int i) const { return data_[static_cast<std::size_t>(i - 1)]; }
    constexpr int size() const noexcept { return extent; }
    auto begin() noexcept { return data_.begin(); }
    auto end() noexcept { return data_.end(); }
    auto begin() const noexcept { return data_.begin(); }
    auto end() const noexcept { return data_.end(); }
    void fill(const T& v) { data_.fill(v); }

private:
    std::array<T, N> data_{};
};

// A table that exists only between allocate() and deallocate(), indexed
// 1..size(); an index outside that range throws std::out_of_range.
template <class T>
using allocatable_array = fortio::allocatable_vector<T>;

// ---------------------------------------------------------------------------
// Space-group settings table

inline constexpr int num_spgr_info = 612;
inline constexpr int sg_hm_len = 12;
inline constexpr int sg_hall_len = 16;
inline constexpr int setting_code_len = 5;

struct spgr_info_type {
    int32_t sg_number = 0;                  // International Tables number, 1..230
    std::string sg_hm;                      // Hermann-Mauguin symbol, upper case, 12 characters
    std::string sg_hall;                    // Hall symbol, Hall's mixed case, 16 characters
    int32_t laue_index = 0;                 // position in the Laue-class list, 1..14
    int32_t pg_index = 0;                   // position in the point-group list, 1..39
    std::array<int32_t, 6> asu_limits{};    // in 24ths: lower x, y, z, then upper x, y, z
    std::string setting_code;               // code of the setting in its group, 5 characters
};

// Positions that the space-group builder treats by their place in the table.
inline constexpr int spgr_pos_p_n_m_21 = 211;
inline constexpr int spgr_pos_p_21_n_m = 213;
inline constexpr int spgr_pos_p_m_21_n = 215;
inline constexpr int spgr_pos_b_a_m_b = 375;
inline constexpr int spgr_pos_c_4_2_21 = 429;
inline constexpr int spgr_pos_c_m4_b_2 = 457;
inline constexpr int spgr_pos_f_m4_d_2 = 463;

extern allocatable_array<spgr_info_type> Spgr_Info;

// Allocate Spgr_Info (1..612) when absent, then write all 612 entries.
void set_spgr_info();
// Release Spgr_Info when it exists.
void remove_spgr_info();

// ---------------------------------------------------------------------------
// Wyckoff-position table

inline constexpr int num_wyckoff_info = 273;
inline constexpr int max_wyckoff_orbits = 26;
inline constexpr int wyckoff_symbol_len = 12;
inline constexpr int wyckoff_text_len = 15;

struct wyckoff_info_type {
    std::string group_symbol;  // key: Hermann-Mauguin symbol, optional :1, :2 or :R; 12 characters
    int32_t num_orbits = 0;    // number of special positions, 0..26
    // representatives(k): coordinate triplet of the position with the k-th letter,
    // 15 characters; blank after num_orbits
    one_based_array<std::string, max_wyckoff_orbits> representatives;
};

extern allocatable_array<wyckoff_info_type> Wyckoff_Info;

// Allocate Wyckoff_Info (1..273) when absent, then write every field of every row.
void set_wyckoff_info();
// Release Wyckoff_Info when it exists.
void remove_wyckoff_info();

// ---------------------------------------------------------------------------
// Setting-equivalence table

inline constexpr int num_system_equiv = 230;
inline constexpr int schoenflies_len = 6;
inline constexpr int ml_transform_len = 17;
inline constexpr int ko_transform_len = 18;
inline constexpr int bc_transform_len = 32;
inline constexpr int za_transform_len = 18;

struct system_equiv_type {
    std::string schoenflies;   // Schoenflies symbol, 6 characters ("C1_1", "D4_6h", "O10_h")
    std::string ml_transform;  // coordinates in the "ML" setting from those of IT, 17 characters
    std::string ko_transform;  // ... "KO", 18 characters
    std::string bc_transform;  // ... "BC", 32 characters
    std::string za_transform;  // ... "ZA", 18 characters
};

extern allocatable_array<system_equiv_type> System_Equiv;

// Allocate System_Equiv (1..230) when absent, then write every field of every row.
void set_system_equiv();
// Release System_Equiv when it exists.
void remove_system_equiv();

// ---------------------------------------------------------------------------
// Generator table of the International Tables

inline constexpr int num_it_generators = 230;
inline constexpr int it_generator_len = 120;
inline constexpr int err_symtab_mess_len = 150;

// Text n: columns 1-10 the symbol of group n, column 11 ":", column 12 blank,
// from column 13 the generators separated by "; "; 120 characters. Blank until
// the first fill.
extern one_based_array<std::string, num_it_generators> IT_Generators;
extern bool it_generators_ready;

extern bool err_symtab;
extern std::string err_symtab_mess;  // 150 characters

// Fill IT_Generators with its 230 texts and set it_generators_ready.
void set_it_gen();

// Look a group up by its number (read in free format) or by its symbol (compared
// without regard to case on the length of sg_key) and give columns 12-120 of its
// text in gen_list, cut or blank-padded to the length gen_list has on entry.
// On failure err_symtab is set with its message; a number outside 1..230 gives
// the list of group 1, a symbol not found leaves gen_list as it was.
void get_generators(std::string_view sg_key, std::string& gen_list);

// ---------------------------------------------------------------------------
// Constant rows the set_... procedures copy from (generated sources).
namespace detail {

struct spgr_row {
    int number;
    const char* hm;
    const char* hall;
    int laue;
    int pg;
    int asu[6];
    const char* code;
};
extern const spgr_row spgr_rows[num_spgr_info];

// Entry i (1..num_spgr_info) of the settings table read from its row, without
// building the table: each text is the row's text cut to the table's width,
// where Spgr_Info(i) holds it cut and blank-padded to that width (so the two
// agree once blank-padded, and trimmed they are the same).
struct spgr_entry_view {
    int sg_number;
    std::string_view sg_hm;
    std::string_view sg_hall;
    int laue_index;
    int pg_index;
    const int* asu_limits;  // 6 values, as in spgr_info_type
    std::string_view setting_code;
};
spgr_entry_view spgr_entry(int i);

struct wyckoff_row {
    const char* symbol;
    int num_orbits;
    const char* representatives[max_wyckoff_orbits];  // unused ones are null
};
extern const wyckoff_row wyckoff_rows[num_wyckoff_info];

struct system_equiv_row {
    const char* schoenflies;
    const char* ml;
    const char* ko;
    const char* bc;
    const char* za;
};
extern const system_equiv_row system_equiv_rows[num_system_equiv];

// Texts of IT_Generators up to their last non-blank character.
extern const char* const it_generator_texts[num_it_generators];

}  // namespace detail

}  // namespace symmetry_tables
