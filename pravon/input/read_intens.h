// read_intens: the readers of observed patterns. readint reads the data file of
// one pattern in the layout its Ins selects and leaves in the refinement state
// the number of points NPTS, the X range (Thmin, Step, Thmax), const_step,
// var_ratio and, per point, TXV (X), Y (count), VAR (variance) and IWW
// (weight or counter number); row NPTS + 1 of TXV receives one extrapolated X.
//
// Layouts (Ins): 0 free format; 1 range line and counter/count pairs; 2
// 400-cell multidetector; 3 run-number file; 4 alternating count and sigma
// lines; -4 dated multi-scan file; 5 heading, monitors and free counts; 6
// title, step, start and terminated pairs; 7 X, count, sigma triplets; 8
// counts block then sigmas block; 9 Socabim UXD; 10 X, Y, sigma lines; 11
// variable counting time; 12 GSAS raw, one bank per pattern; 13 vendor file by
// its extension (CSV, UDF, JCAMP-DX, XRDML); 14 multi-bank time of flight.
//
// Units: the data file is unit 4 (file code 5 of pravon_inout::openfile), the
// listing 7, the summary 8 and the .rpa file 2 (DATT records when Rpa > 0).
// Every failure stops the run through pravon_inout::stop_cond.
#pragma once

#include <string>
#include <string_view>

namespace read_intens {

// Reader state kept between calls (and between runs of one program).
extern int keep_data_open;  // 1: the data file stays open for the next pattern
extern int bank_number;     // bank number of the DATT records
extern int ralf_mode;       // 1: the time-of-flight file in hand has RALF binning

// Reads pattern p.
void readint(int p);

// The readers behind the layouts, each reading pattern p from the open data file.
void read_gsas(int p);
void data_panalytical_csv(int p);
void data_panalytical_udf(int p);
void data_panalytical_jcp(int p);
void data_panalytical_xrdml(int p);
void data_socabim(int p);

// 1 + the number of places in the left-adjusted, trimmed text where a
// non-blank character follows a blank: the number of blank-separated fields (1
// for an empty text). length limits the text when it is at least 0.
void nombre_de_colonnes(std::string_view text, int& result, int length = -1);

// Returns every module state of the readers to its state at program start.
void reset_reader_state();

}  // namespace read_intens
