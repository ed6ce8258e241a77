// The Grace project file (.agr) of a pattern: one graph with the observed
// points, the calculated and difference curves and the reflection marks.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fprf.h"
#include "pnutil.h"
#include "pravon_inout.h"
#include "pravon_params.h"
#include "reflections_mod.h"

namespace fprf {

namespace pp = pravon_params;

namespace {

// Whole records, written in table order through line(), so no format reads them and quotes or
// percent signs reach the file as they stand. The same holds for the defaults, graph, view,
// title_settings and legend tables below.
const char* const head[] = {"# Grace project file", "#", "@version 50110", "@page size 792, 612",
                            "@page scroll 5%", "@page inout 5%", "@link page off"};

// The place in this array is the font number of the "@map font" lines, so "font 0" in the settings
// below means Times-Roman. The loop in plot_agr runs to a literal 14, which has to change with the
// number of entries.
const char* const fonts[] = {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic",
                             "Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
                             "Courier", "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique",
                             "Symbol", "ZapfDingbats"};

// The parts of one "@map color" line. The colour's number is not stored here: it is the place of
// the entry in the table.
struct grace_colour {
  int r, g, b;
  const char* name;
};
// The per_set table refers to these colours by place: 1 is black, 2 red, 4 blue and 15 green4. An
// entry inserted in the middle would recolour the curves, and the literal 16 in plot_agr must
// follow the size of the table.
const grace_colour colours[] = {{255, 255, 255, "white"}, {0, 0, 0, "black"},       {255, 0, 0, "red"},
                                {0, 255, 0, "green"},     {0, 0, 255, "blue"},      {255, 255, 0, "yellow"},
                                {188, 143, 143, "brown"}, {220, 220, 220, "grey"},  {148, 0, 211, "violet"},
                                {0, 255, 255, "cyan"},    {255, 0, 255, "magenta"}, {255, 165, 0, "orange"},
                                {114, 33, 188, "indigo"}, {103, 7, 72, "maroon"},   {64, 224, 208, "turquoise"},
                                {0, 139, 0, "green4"}};

// The colour and font numbers point into the two tables above, so the background (color 0) is
// white and the time stamp (color 1) black.
const char* const defaults[] = {
    "@reference date 0",         "@date wrap off",         "@date wrap year 1950",   "@default linewidth 1.0",
    "@default linestyle 1",      "@default color 1",       "@default pattern 1",     "@default font 0",
    "@default char size 1.00",   "@default symbol size 1.00", "@default sformat \"%.8g\"", "@background color 0",
    "@page background fill on",  "@timestamp off",         "@timestamp 0.03, 0.03",  "@timestamp color 1",
    "@timestamp rot 0",          "@timestamp font 0",      "@timestamp char size 1.0"};

// "@with g0" has to stay last: it makes g0 the current graph, to which the world, view, title,
// axis, legend and set lines written after it apply.
const char* const graph[] = {"@g0 on",
                             "@g0 hidden false",
                             "@g0 type XY",
                             "@g0 stacked false",
                             "@g0 bar hgap 0.000000",
                             "@g0 fixedpoint off",
                             "@g0 fixedpoint type 0",
                             "@g0 fixedpoint xy 0.000000, 0.000000",
                             "@g0 fixedpoint format general general",
                             "@g0 fixedpoint prec 6, 6",
                             "@with g0"};

// The legend position in the legend table (0.85, 0.8) is given in the same view coordinates, so a
// change of this frame calls for a matching change there.
const char* const view[] = {"@    stack world 0, 0, 0, 0", "@    znorm 1",           "@    view xmin 0.1500",
                            "@    view xmax 1.1500",       "@    view ymin 0.1500", "@    view ymax 0.8500"};

const char* const title_settings[] = {"@    title font 0",      "@    title size 1.50000", "@    title color 1",
                                      "@    subtitle \"\"",      "@    subtitle font 0",    "@    subtitle size 1.00",
                                      "@    subtitle color 1",   "@    xaxes scale Normal", "@    yaxes scale Normal",
                                      "@    xaxes invert off",   "@    yaxes invert off"};

// The axis blocks: x line, y line (after "@    xaxis  " / "@    yaxis  ");
// an empty entry stands for the label line and "%" for the tick spacing.
struct axis_line {
  // Empty for the label row, because the x label depends on the pattern's Uni and is chosen in
  // plot_agr.
  const char* x;
  // The y label is the same for every pattern and therefore stands in the table as a literal text.
  const char* y;
};
// One list serves both axes, so the two blocks keep the same settings in the same order. A new row
// needs a text in both columns: plot_agr builds a std::string from the entry, which a null pointer
// does not allow.
const axis_line axis[] = {{"on", "on"},
                          {"type zero false", "type zero false"},
                          {"offset 0.000000 , 0.000000", "offset 0.0 , 0.0"},
                          {"bar on", "bar on"},
                          {"bar color 1", "bar color 1"},
                          {"bar linestyle 1", "bar linestyle 1"},
                          {"bar linewidth 1.0", "bar linewidth 1.0"},
                          {"", "label \"Intensity (a. u.)\""},
                          {"label layout para", "label layout para"},
                          {"label place auto", "label place auto"},
                          {"label char size 1.0", "label char size 1.000000"},
                          {"label font 0", "label font 0"},
                          {"label color 1", "label color 1"},
                          {"label place normal", "label place normal"},
                          {"tick on", "tick on"},
                          {"%", "%"},
                          {"tick minor ticks 1", "tick minor ticks 1"},
                          {"tick default 6", "tick default 6"},
                          {"tick place rounded true", "tick place rounded true"},
                          {"tick in", "tick in"},
                          {"tick major size 1.000000", "tick major size 1.00"},
                          {"tick major color 1", "tick major color 1"},
                          {"tick major linewidth 1.0", "tick major linewidth 1.0"},
                          {"tick major linestyle 1", "tick major linestyle 1"},
                          {"tick major grid off", "tick major grid off"},
                          {"tick minor color 1", "tick minor color 1"},
                          {"tick minor linewidth 1.0", "tick minor linewidth 1.0"},
                          {"tick minor linestyle 1", "tick minor linestyle 1"},
                          {"tick minor grid off", "tick minor grid off"},
                          {"tick minor size 0.500", "tick minor size 0.500000"},
                          {"ticklabel on", "ticklabel on"},
                          {"ticklabel format general", "ticklabel format general"},
                          {"ticklabel prec 5", "ticklabel prec 5"},
                          {"ticklabel formula \"\"", "ticklabel formula \"\""},
                          {"ticklabel append \"\"", "ticklabel append \"\""},
                          {"ticklabel prepend \"\"", "ticklabel prepend \"\""},
                          {"ticklabel angle 0", "ticklabel angle 0"},
                          {"ticklabel skip 0", "ticklabel skip 0"},
                          {"ticklabel stagger 0", "ticklabel stagger 0"},
                          {"ticklabel place normal", "ticklabel place normal"},
                          {"ticklabel offset auto", "ticklabel offset auto"},
                          {"ticklabel offset 0.000000 , 0.010000", "ticklabel offset 0.000000 , 0.010"},
                          {"ticklabel start type auto", "ticklabel start type auto"},
                          {"ticklabel start 0.000000", "ticklabel start 0.000000"},
                          {"ticklabel stop type auto", "ticklabel stop type auto"},
                          {"ticklabel stop 0.000000", "ticklabel stop 0.000000"},
                          {"ticklabel char size 1.000000", "ticklabel char size 1.000"},
                          {"ticklabel font 0", "ticklabel font 0"},
                          {"ticklabel color 1", "ticklabel color 1"},
                          {"tick place both", "tick place both"},
                          {"tick spec type none", "tick spec type none"}};

const char* const legend[] = {"@    altxaxis  off",
                              "@    altyaxis  off",
                              "@    legend on",
                              "@    legend loctype view",
                              "@    legend 0.85, 0.8",
                              "@    legend box color 1",
                              "@    legend box pattern 1",
                              "@    legend box linewidth 1.0",
                              "@    legend box linestyle 1",
                              "@    legend box fill color 0",
                              "@    legend box fill pattern 1",
                              "@    legend font 0",
                              "@    legend char size 1.000000",
                              "@    legend color 1",
                              "@    legend length 4",
                              "@    legend vgap 1",
                              "@    legend hgap 1",
                              "@    legend invert false",
                              "@    frame type 0",
                              "@    frame linestyle 1",
                              "@    frame linewidth 1.0",
                              "@    frame color 1",
                              "@    frame pattern 1",
                              "@    frame background color 0",
                              "@    frame background pattern 0"};

// Set properties; a value starting with "#" is taken from the per-set table
// (#0 symbol, #1 symbol size, #2 symbol color, #3 fill color, #4 char,
// #5 line type, #6 line color, #7 errorbar color, #8 comment, #9 legend).
struct set_property {
  const char* name;
  // The row of per_set is a single digit, read as value[1] - '0', so this scheme reaches rows 0 to
  // 9 and no further. A literal value must not begin with "#".
  const char* value;
};
const set_property set_properties[] = {
    {"hidden", "false"},          {"type", "xy"},                 {"symbol", "#0"},
    {"symbol size", "#1"},        {"symbol color", "#2"},         {"symbol pattern", "1"},
    {"symbol fill color", "#3"},  {"symbol fill pattern", "0"},   {"symbol linewidth", "1.0"},
    {"symbol linestyle", "1"},    {"symbol char", "#4"},          {"symbol char font", "0"},
    {"symbol skip", "0"},         {"line type", "#5"},            {"line linestyle", "1"},
    {"line linewidth", "1.0"},    {"line color", "#6"},           {"line pattern", "1"},
    {"baseline type", "0"},       {"baseline", "off"},            {"dropline", "off"},
    {"fill type", "0"},           {"fill rule", "0"},             {"fill color", "1"},
    {"fill pattern", "1"},        {"avalue", "off"},              {"avalue type", "2"},
    {"avalue char size", "1.00"}, {"avalue font", "0"},           {"avalue color", "1"},
    {"avalue rot", "0"},          {"avalue format", "general"},   {"avalue prec", "3"},
    {"avalue prepend", "\"\""},   {"avalue append", "\"\""},      {"avalue offset", "0.00 , 0.00"},
    {"errorbar", "on"},           {"errorbar place", "both"},     {"errorbar color", "#7"},
    {"errorbar pattern", "1"},    {"errorbar size", "1.0"},       {"errorbar linewidth", "1.0"},
    {"errorbar linestyle", "1"},  {"errorbar riser linewidth", "1.0"}, {"errorbar riser linestyle", "1"},
    {"errorbar riser clip", "off"}, {"errorbar riser clip length", "0.10"}, {"comment", "#8"},
    {"legend ", "#9"}};
// The row is the number after "#", the column the set: observed, calculated, difference,
// reflection marks. For example "#6" under "line color" gives 2 (red) for set 1 and 4 (blue) for
// set 2. The quotes of the comment and legend rows are part of the texts, because the writer adds
// none.
const char* const per_set[10][4] = {{"1", "0", "0", "11"},
                                    {"0.250000", "1.0", "1.0", "1.0"},
                                    {"1", "2", "4", "15"},
                                    {"1", "2", "4", "15"},
                                    {"65", "65", "65", "124"},
                                    {"0", "1", "1", "0"},
                                    {"1", "2", "4", "4"},
                                    {"1", "2", "4", "15"},
                                    {"\"Cols 1:2\"", "\"Cols 1:3\"", "\"Cols 1:4\"", "\"Cols 1:2\""},
                                    {"\"Yobs\"", "\"Ycalc\"", "\"Yobs-Ycalc\"", "\"Bragg Pos.\""}};

}  // namespace

// Works in two stages, because the header needs values that depend on the whole pattern: a first
// pass over the points finds the shifted difference and its minimum, from which limits, formats
// and tick spacings follow; then header, settings and the four data sets are written in file
// order. The observed and calculated arrays are read and left unchanged.
void plot_agr(int p, int n_refl, float ymax, int npts) {
  const auto& pat = pp::refinement_state.pattern(p);
  std::string date, time;
  pravon_util::fecha(date, time);
  const std::string stamp = fortio::trim(pravon_util::run_date_text);

  std::string name = fortio::trim(pravon_inout::job_code);
  // With several patterns the number keeps the files apart, since opening with "replace" would let
  // a later pattern overwrite an earlier one: pattern 2 of job "abc" goes to abc_2.agr, a single
  // pattern to abc.agr.
  if (pp::refinement_state.NPATT >= 2) name += "_" + std::to_string(p);
  name += ".agr";

  // Work values: the shifted difference, its lowest value, the formats and
  // the tick spacings.
  std::vector<float> diff(static_cast<std::size_t>(std::max(npts, 0)));
  // Starts at the largest float so that the first point replaces it.
  float y_low = std::numeric_limits<float>::max();
  for (int i = 1; i <= npts; ++i) {
    // Points in excluded regions count as zero difference, so a large misfit there cannot lower
    // y_low and stretch the y axis. They still hold a place in diff, which keeps its index in step
    // with the points.
    const float oc = excluded(p, pp::TXV(i, p)) ? 0.0f : pp::Y(i, p) - pp::YC(i, p);
    // Moves the difference curve down by a quarter of ymax, clear of the patterns. With ymax 8000,
    // Y 500 and YC 460 the stored value is 40 - 2000 = -1960, so a perfect fit draws a line at
    // -2000.
    diff[static_cast<std::size_t>(i - 1)] = oc - 0.25f * ymax;
    y_low = std::min(y_low, diff[static_cast<std::size_t>(i - 1)]);
  }
  // Vertical distance between the mark rows of successive phases, cut to a whole number because
  // the marks are written as integers. With ymax 8000 it is 500: phase 1 lies at 0, phase 2 at
  // -500, and phase 5 at -2000, level with the zero line of the difference.
  const int tick = static_cast<int>(std::trunc(0.0625f * ymax));
  // These values stay when ymax is 1000000 or more.
  int decimals = 0, y_spacing = 1000000;
  // Decimals and first y spacing are chosen together, with strict thresholds ten times those of
  // intensity_decimals. The spacing is then doubled while ten or more rounded steps fit between
  // y_low and ymax: for ymax 8000 and y_low -2100 it starts at 1000, finds 10 steps and ends at
  // 2000.
  if (ymax < 1000.0f) decimals = 4, y_spacing = 100;
  else if (ymax < 10000.0f) decimals = 3, y_spacing = 1000;
  else if (ymax < 100000.0f) decimals = 2, y_spacing = 10000;
  else if (ymax < 1000000.0f) decimals = 1, y_spacing = 100000;
  const bool tof = pat.Uni == 1;
  // Both forms are 12 wide. Three decimals leave room for times of flight up to 99999999.999,
  // while five decimals resolve angles and energies more finely.
  const std::string xf = tof ? "f12.3" : "f12.5";
  // Built once, outside the loops, for example "(f12.5,f12.3)". As the text stays the same from
  // point to point, checked_output can keep its parsed form.
  const std::string data_format = "(" + xf + ",f12." + std::to_string(decimals) + ")";
  // The i10 field takes an integer item, which is why tick is an int.
  const std::string mark_format = "(" + xf + ",i10)";
  // Rounds halves away from zero; the long long result leaves room for large quotients.
  const auto nint = [](double v) { return static_cast<long long>(std::llround(v)); };
  int x_spacing = 10;
  // Time-of-flight ranges differ widely, so the spacing is doubled from 500 until fewer than ten
  // rounded steps remain. A range of 20000 gives 40, 20, 10 and then 5 steps, ending at 4000.
  // Other patterns keep 10.
  if (tof && npts >= 1) {
    x_spacing = 500;
    while (nint((pp::TXV(npts, p) - pp::TXV(1, p)) / static_cast<double>(x_spacing)) >= 10) x_spacing *= 2;
  }
  while (nint((static_cast<double>(ymax) - y_low) / y_spacing) >= 10) y_spacing *= 2;

  // The search range leaves out unit 17, which the driver holds open for the profile file.
  const int unit = fortio::find_free_unit(140, 499);
  fortio::open(unit, name, fortio::file_status::replace);
  checked_output out(unit, name);
  for (const char* s : head) out.line(s);
  for (int n = 0; n < 14; ++n)
    out.line("@map font " + std::to_string(n) + " to \"" + fonts[n] + "\", \"" + fonts[n] + "\"");
  for (int n = 0; n < 16; ++n) {
    const grace_colour& c = colours[n];
    out.line("@map color " + std::to_string(n) + " to (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
             std::to_string(c.b) + "), \"" + c.name + "\"");
  }
  for (const char* s : defaults) out.line(s);
  out.line("@timestamp def  \"" + stamp + "\"");
  // Five region blocks, r0 to r4, switched off but linked to g0.
  for (int n = 0; n < 5; ++n) {
    const std::string r = "@r" + std::to_string(n);
    out.line(r + " off");
    out.line("@link r" + std::to_string(n) + " to g0");
    out.line(r + " type above");
    out.line(r + " linestyle 1");
    out.line(r + " linewidth 1.0");
    out.line(r + " color 1");
    out.line(r + " line 0, 0, 0, 0");
  }
  for (const char* s : graph) out.line(s);
  // The limits are the first and last points, so the points must be in ascending order. Excluded
  // regions at the ends do not narrow the axis. Without points both limits are 0.
  out.write("(A,F14.5)", "world xmin", "@    world xmin ", npts >= 1 ? pp::TXV(1, p) : 0.0f);
  out.write("(A,F14.5)", "world xmax", "@    world xmax ", npts >= 1 ? pp::TXV(npts, p) : 0.0f);
  // The minimum of the shifted difference, so that curve lies inside the frame.
  out.write("(A,F14.2)", "world ymin", "@    world ymin ", y_low);
  out.write("(A,F14.2)", "world ymax", "@    world ymax ", ymax);
  for (const char* s : view) out.line(s);
  out.line("@    title \" " + data_title(false) + " \"");
  for (const char* s : title_settings) out.line(s);
  const char* xlabel = pat.Uni == 0   ? "label \"2Theta (degrees)\""
                       : pat.Uni == 1 ? "label \"T.O.F.(micro-seconds)\""
                                      : "label \"Energy(KeV)\"";
  // Pass 0 writes the x axis, pass 1 the y axis. The lead already ends in blanks, so the table
  // texts are appended directly; the tick spacing alone goes through a format, as it is a computed
  // number.
  for (int a = 0; a < 2; ++a) {
    const std::string lead = a == 0 ? "@    xaxis  " : "@    yaxis  ";
    for (const axis_line& l : axis) {
      const std::string v = a == 0 ? l.x : l.y;
      if (v.empty())
        out.line(lead + xlabel);
      else if (v == "%")
        out.write("(A,I8)", "tick spacing", lead + "tick major", a == 0 ? x_spacing : y_spacing);
      else
        out.line(lead + v);
    }
  }
  for (const char* s : legend) out.line(s);
  for (int n = 0; n < 4; ++n) {
    const std::string s = "@    s" + std::to_string(n) + " ";
    for (const set_property& prop : set_properties) {
      const std::string v = prop.value;
      // For set 1 the property "line color" with value "#6" becomes "@    s1 line color 2".
      out.line(s + prop.name + " " + (v[0] == '#' ? per_set[v[1] - '0'][n] : v));
    }
  }
  for (int n = 0; n < 3; ++n) {
    out.line("@target G0.S" + std::to_string(n));
    out.line("@type xy");
    for (int i = 1; i <= npts; ++i) {
      const float x = pp::TXV(i, p);
      // Skipped points leave no record, so a set may hold fewer points than npts.
      if (excluded(p, x)) continue;
      // The pattern arrays count from 1 and diff from 0, hence the i - 1.
      const float y = n == 0 ? pp::Y(i, p) : n == 1 ? pp::YC(i, p) : diff[static_cast<std::size_t>(i - 1)];
      out.write(data_format, "data point", x, y);
    }
  }
  out.line("@target G0.S3");
  out.line("@type xy");
  for (int j = 1; j <= n_refl; ++j) {
    // The position without the phase's own shifts. The exclusion test below uses this shifted
    // position, the one that is plotted.
    const float pos = reflection_position(p, j, false);
    if (excluded(p, pos)) continue;
    // Phases count from 1, so the marks of the first lie at height 0 and those of later phases go
    // down by one tick each.
    out.write(mark_format, "reflection mark", pos, -(reflections_mod::unpack_code(pp::IREFS(j, p)).phase - 1) * tick);
  }
  // Called here so that an overflow is reported before the unit is closed; the later call from the
  // destructor does not repeat it.
  out.report();
  fortio::close(unit);
}

}  // namespace fprf
