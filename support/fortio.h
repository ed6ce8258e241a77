// The Fortran-style I/O layer: numbered units, fixed-length texts,
// edit-descriptor output, formatted and list-directed input.
//
//   #include "fortio.h"
//
//   // output to a unit (6 = standard output); several records with '/'
//   fortio::write(6, "(a,i5,3f10.5)", "cell:", n, v);     // v: std::array<float,3>, one per f10.5
//   fortio::write(lun, "(1p,3e14.5)", std::span<const double>(x));  // reverts every 3 values
//   fortio::write_na(6, "(a)", " => Give the file code: ");  // no line end (advance='no')
//   fortio::write_list(6, "text", 12);                     // write(6,*): " text          12"
//
//   // internal write (into a character variable)
//   std::string line = fortio::write_str("(a4,2x,a4,i5)", lab1, lab2, k);
//   std::string field(12, ' ');
//   fortio::write_internal(field, "(f12.4)", x);           // keeps the length 12
//
//   // formatted input, from a unit or a text; the status, never an exception
//   int i; std::string s(2, ' '); float a, b;
//   fortio::io_status st = fortio::read_str(line, "(i1,tr1,a2,f1.0,f1.0)", i, s, a, b);
//   if (st.end()) ...; else if (st.error()) ... st.message ...
//   st = fortio::read(lun, fortio::format(fmt_line_from_file), x, y);
//   st = fortio::read_str_blank(line, fortio::blank_mode::zero, "(3i4,2f8.2)", h, a, b);  // blank='zero'
//
//   // list-directed input (free format), spanning lines as needed
//   std::vector<double> v(1000);
//   st = fortio::read_list(lun, n, std::span<double>(v.data(), n_wanted));
//   st = fortio::read_list_str("3*1.5, 2 /", a, b, c, d, e);
//
//   // units
//   fortio::open(lun, "job.out", fortio::file_status::replace);
//   fortio::open(33, "job.log", fortio::file_status::unknown, fortio::file_position::append);
//   int u = fortio::find_free_unit(1, 499);                // -1 when none is free
//   std::string rec; st = fortio::read_record(lun, rec);    // one line
//   fortio::close(lun);
//
//   // tests: capture unit 6, answer a prompt on unit 5
//   {
//     fortio::capture_output out;             // unit 6
//     fortio::feed_input in("myjob\n");       // unit 5
//     run_the_dialogue();                     // prompts with write_na, reads unit 5
//     EXPECT_EQ(out.lines()[0], " => Give the file code: ");
//   }
//
// Call these qualified (fortio::open, fortio::close, fortio::read, ...): POSIX
// has global functions of the same names.
//
// Not thread-safe for units (as a Fortran run time with one set of units);
// internal reads and writes and the format cache may be used from threads.
#pragma once

#include "fortio_format.h"
#include "fortio_items.h"
#include "fortio_read.h"
#include "fortio_status.h"
#include "fortio_text.h"
#include "fortio_units.h"
