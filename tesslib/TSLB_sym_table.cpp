// Space-group tables: module state, the set_/remove_ procedures and the generator
// look-up. The constant rows themselves are in the generated sources
// TSLB_sym_table_spgr.cpp, TSLB_sym_table_wyckoff.cpp, TSLB_sym_table_equiv.cpp and
// TSLB_sym_table_gen.cpp.
#include "TSLB_sym_table.h"

#include <climits>
#include <cstring>
#include <new>

namespace symmetry_tables {

namespace {

// dst = src cut or blank-padded to width, reusing dst's storage.
void assign_padded(std::string& dst, const char* src, int width)
{
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t n = src ? std::strlen(src) : 0;
    dst.assign(src ? src : "", n < w ? n : w);
    dst.resize(w, ' ');
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

one_based_array<std::string, num_it_generators> blank_generator_texts()
{
    one_based_array<std::string, num_it_generators> a;
    a.fill(blanks(it_generator_len));
    return a;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// One integer in list-directed (free) format: blanks skipped, the first value
// ends at a blank, comma or slash, an "r*" repeat count is allowed. False when
// there is no value (blank text, null value) or the value is not an integer.
bool read_free_integer(std::string_view text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return false;
    std::size_t j = i;
    while (j < text.size() && !is_separator(text[j])) ++j;
    std::string_view tok = text.substr(i, j - i);
    if (tok.empty()) return false;  // null value or slash: nothing read
    if (const auto star = tok.find('*'); star != std::string_view::npos) {
        const std::string_view count = tok.substr(0, star);
        if (count.empty()) return false;
        for (const char c : count)
            if (c < '0' || c > '9') return false;
        tok = tok.substr(star + 1);
        if (tok.empty()) return false;  // "r*": null values
    }
    std::size_t k = 0;
    bool negative = false;
    if (tok[0] == '+' || tok[0] == '-') {
        negative = tok[0] == '-';
        k = 1;
    }
    if (k == tok.size()) return false;
    long long v = 0;
    for (; k < tok.size(); ++k) {
        const char c = tok[k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// gen_list = columns 12 to 120 of a generator text, cut or padded to its length.
void give_list(const std::string& text, std::string& gen_list)
{
    const std::size_t len = gen_list.size();
    const std::string_view cols = std::string_view(text).substr(11);
    for (std::size_t i = 0; i < len; ++i) gen_list[i] = i < cols.size() ? cols[i] : ' ';
}

void fail_generators()
{
    err_symtab = true;
    assign_padded(err_symtab_mess, " Error in the symbol or number of the space group",
                  err_symtab_mess_len);
}

}  // namespace

// ---------------------------------------------------------------------------
// Module data

allocatable_array<spgr_info_type> Spgr_Info;
allocatable_array<wyckoff_info_type> Wyckoff_Info;
allocatable_array<system_equiv_type> System_Equiv;
one_based_array<std::string, num_it_generators> IT_Generators = blank_generator_texts();
bool it_generators_ready = false;
bool err_symtab = false;
std::string err_symtab_mess = blanks(err_symtab_mess_len);

// ---------------------------------------------------------------------------
// Settings table

void set_spgr_info()
{
    try {
        if (!Spgr_Info.allocated()) Spgr_Info.allocate(num_spgr_info);
        for (int i = 1; i <= num_spgr_info; ++i) {
            const detail::spgr_row& r = detail::spgr_rows[i - 1];
            spgr_info_type& e = Spgr_Info(i);
            e.sg_number = r.number;
            assign_padded(e.sg_hm, r.hm, sg_hm_len);
            assign_padded(e.sg_hall, r.hall, sg_hall_len);
            e.laue_index = r.laue;
            e.pg_index = r.pg;
            for (int k = 0; k < 6; ++k) e.asu_limits[static_cast<std::size_t>(k)] = r.asu[k];
            assign_padded(e.setting_code, r.code, setting_code_len);
        }
    } catch (const std::bad_alloc&) {
        // No memory for the table: leave it absent, as before the first build.
        Spgr_Info.deallocate();
    }
}

namespace detail {

namespace {
std::string_view cut(const char* text, int width)
{
    if (!text) return {};
    const std::size_t n = std::strlen(text);
    const std::size_t w = static_cast<std::size_t>(width);
    return std::string_view(text, n < w ? n : w);
}
}  // namespace

spgr_entry_view spgr_entry(int i)
{
    const spgr_row& r = spgr_rows[i - 1];
    return spgr_entry_view{r.number, cut(r.hm, sg_hm_len), cut(r.hall, sg_hall_len),
                           r.laue, r.pg, r.asu, cut(r.code, setting_code_len)};
}

}  // namespace detail

void remove_spgr_info()
{
    if (Spgr_Info.allocated()) Spgr_Info.deallocate();
}

// ---------------------------------------------------------------------------
// Wyckoff table

void set_wyckoff_info()
{
    try {
        // A fresh table starts from rows of blank texts, so that only the
        // positions a group has are written (most of the 26 are unused); a
        // table already there has every field written again.
        const bool fresh = !Wyckoff_Info.allocated();
        if (fresh) {
            wyckoff_info_type blank_row;
            assign_padded(blank_row.group_symbol, nullptr, wyckoff_symbol_len);
            for (int k = 1; k <= max_wyckoff_orbits; ++k)
                assign_padded(blank_row.representatives(k), nullptr, wyckoff_text_len);
            Wyckoff_Info.allocate(num_wyckoff_info, blank_row);
        }
        for (int i = 1; i <= num_wyckoff_info; ++i) {
            const detail::wyckoff_row& r = detail::wyckoff_rows[i - 1];
            wyckoff_info_type& e = Wyckoff_Info(i);
            assign_padded(e.group_symbol, r.symbol, wyckoff_symbol_len);
            e.num_orbits = r.num_orbits;
            for (int k = 1; k <= max_wyckoff_orbits; ++k)
                if (!fresh || r.representatives[k - 1] != nullptr)
                    assign_padded(e.representatives(k), r.representatives[k - 1], wyckoff_text_len);
        }
    } catch (const std::bad_alloc&) {
        Wyckoff_Info.deallocate();
    }
}

void remove_wyckoff_info()
{
    if (Wyckoff_Info.allocated()) Wyckoff_Info.deallocate();
}

// ---------------------------------------------------------------------------
// Setting-equivalence table

void set_system_equiv()
{
    try {
        if (!System_Equiv.allocated()) System_Equiv.allocate(num_system_equiv);
        for (int i = 1; i <= num_system_equiv; ++i) {
            const detail::system_equiv_row& r = detail::system_equiv_rows[i - 1];
            system_equiv_type& e = System_Equiv(i);
            assign_padded(e.schoenflies, r.schoenflies, schoenflies_len);
            assign_padded(e.ml_transform, r.ml, ml_transform_len);
            assign_padded(e.ko_transform, r.ko, ko_transform_len);
            assign_padded(e.bc_transform, r.bc, bc_transform_len);
            assign_padded(e.za_transform, r.za, za_transform_len);
        }
    } catch (const std::bad_alloc&) {
        System_Equiv.deallocate();
    }
}

void remove_system_equiv()
{
    if (System_Equiv.allocated()) System_Equiv.deallocate();
}

// ---------------------------------------------------------------------------
// Generator table

void set_it_gen()
{
    for (int i = 1; i <= num_it_generators; ++i)
        assign_padded(IT_Generators(i), detail::it_generator_texts[i - 1], it_generator_len);
    it_generators_ready = true;
}

void get_generators(std::string_view sg_key, std::string& gen_list)
{
    err_symtab = false;
    if (!it_generators_ready) set_it_gen();

    int n = 0;
    if (read_free_integer(sg_key, n)) {
        if (n >= 1 && n <= num_it_generators) {
            give_list(IT_Generators(n), gen_list);
            return;
        }
        give_list(IT_Generators(1), gen_list);
        fail_generators();
        return;
    }

    // By symbol: the key against columns 1-10 of each text, both upper-cased and
    // the symbol cut or blank-padded to the length of the key.
    const std::size_t len = sg_key.size();
    for (int i = 1; i <= num_it_generators; ++i) {
        const std::string& text = IT_Generators(i);
        bool equal = true;
        for (std::size_t k = 0; k < len && equal; ++k) {
            const char s = k < 10 ? upper(text[k]) : ' ';
            equal = upper(sg_key[k]) == s;
        }
        if (equal) {
            give_list(text, gen_list);
            return;
        }
    }
    fail_generators();
}

}  // namespace symmetry_tables
