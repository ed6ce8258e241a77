// The kit's services: command start (an argument vector, never a shell), help pages, and
// the display-list form shared by the backends and its drawing form.
#include "fortio.h"
#include "kit_common.h"
#include "kit_drawing.h"
#include "kit_fonts.h"
#include "winteracter_internal.h"

namespace winteracter {
namespace detail {

// Fixed-point text with four decimals and no padding: the F16.4 field is right-justified, so its
// leading blanks are stripped, and 12.5 becomes "12.5000".
std::string number(double v) {
  std::string s = fortio::edit("F16.4", v);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s = s.substr(i);
  // A tiny negative such as -0.00001 rounds to minus zero; folding the sign away keeps it from
  // differing in the dump from a true zero.
  if (s == "-0.0000") s = "0.0000";
  return s;
}

std::string quote(std::string_view text) { return kits_common::quote(text); }

// One operation as one line without its newline: keyword, points, then attributes. The two helpers
// append to s, so each case must assign its keyword first; a later assignment would wipe the
// points.
std::string dump_op(const draw_op& op) {
  std::string s;
  auto pts = [&] {
    for (double v : op.xy) s += " " + number(v);
  };
  auto pen = [&] {
    s += " rgb " + std::to_string(op.rgb) + " type " + std::to_string(op.line_type) + " width " +
         std::to_string(op.line_width);
  };
  switch (op.kind) {
    case op_kind::clear:
      s = "clear";
      pts();
      s += " rgb " + std::to_string(op.rgb);
      break;
    case op_kind::line:
      s = "line";
      pts();
      pen();
      break;
    case op_kind::polygon:
      s = "polygon";
      pts();
      pen();
      s += op.fill == fill_solid ? " solid" : " hollow";
      break;
    case op_kind::circle:
      s = "circle";
      pts();
      s += " r " + number(op.rx) + " " + number(op.ry);
      pen();
      s += op.fill == fill_solid ? " solid" : " hollow";
      break;
    case op_kind::text:
      s = "text";
      pts();
      s += " " + quote(op.text) + " rgb " + std::to_string(op.rgb) + " font " +
           std::to_string(op.family) + " " + std::to_string(op.style) + " " +
           number(op.char_width) + " " + number(op.char_height) + " angle " + number(op.angle) +
           " justify " + std::to_string(op.justify);
      break;
  }
  return s;
}

// Lines follow list order, each ended by a newline; an empty list gives an empty string.
std::string dump_list(const display_list& list) {
  std::string out;
  for (const auto& op : list.ops) out += dump_op(op) + "\n";
  return out;
}

namespace {

namespace dr = kits_common::drawing;

// Type 0 and any number outside 1 to 3 draw solid.
dr::line_style line_style(int type) {
  switch (type) {
    case 1: return dr::line_style::dot;
    case 2: return dr::line_style::dash;
    case 3: return dr::line_style::dash_dot;
    default: return dr::line_style::solid;
  }
}

// Pairs x, y values into points. The test on i + 1 drops an unpaired last value (five numbers give
// two points) and copes with an empty list.
std::vector<dr::point> points_of(const std::vector<double>& xy) {
  std::vector<dr::point> out;
  out.reserve(xy.size() / 2);
  for (size_t i = 0; i + 1 < xy.size(); i += 2) out.push_back({xy[i], xy[i + 1]});
  return out;
}

}  // namespace

// Turns each operation into a pen, a brush and then its shape, so no operation inherits state from
// the one before. Text adds a font entry and so takes four; the reserve of three per operation is
// only an estimate.
kits_common::drawing::list to_drawing(const display_list& list) {
  dr::list out;
  out.where = dr::frame::y_up;  // target fractions, y up
  out.smooth = false;
  out.fonts = kits_common::font_source::free_face;
  out.ops.reserve(3 * list.ops.size());
  for (const auto& op : list.ops) {
    // every operation carries its own pen and fill
    out.ops.push_back(dr::pen(op.rgb, line_style(op.line_type), op.line_width));
    // Outline and fill share one colour; a hollow shape gets no_colour, which also clears the
    // brush of a preceding solid one.
    out.ops.push_back(dr::brush(op.fill == fill_solid ? op.rgb : dr::no_colour));
    switch (op.kind) {
      case op_kind::clear: {
        dr::op o = dr::shape(dr::kind::fill, points_of(op.xy));
        o.colour = op.rgb;
        out.ops.push_back(std::move(o));
        break;
      }
      case op_kind::line: out.ops.push_back(dr::shape(dr::kind::line, points_of(op.xy))); break;
      case op_kind::polygon: out.ops.push_back(dr::shape(dr::kind::polygon, points_of(op.xy))); break;
      case op_kind::circle: {
        dr::op o = dr::shape(dr::kind::ellipse, points_of(op.xy));
        o.rx = op.rx;
        o.ry = op.ry;
        out.ops.push_back(std::move(o));
        break;
      }
      case op_kind::text: {
        // The font is an entry of its own and must precede the text it applies to.
        dr::op font;
        font.what = dr::kind::font;
        font.font.by_family = true;
        font.font.family = op.family;
        font.font.height = op.char_height;
        // Styles: 1 italic, 2 bold, 3 both. A family whose face is already bold stays bold
        // whatever the style.
        font.font.bold = kits_common::face_of_family(op.family).bold || op.style == 2 || op.style == 3;
        font.font.italic = op.style == 1 || op.style == 3;
        font.font.angle = op.angle;
        out.ops.push_back(std::move(font));
        dr::op o = dr::shape(dr::kind::text, points_of(op.xy));
        o.colour = op.rgb;
        o.text = op.text;
        o.at = dr::anchor::baseline;
        // Any justify value other than centre or right falls back to left.
        o.align = op.justify == justify_centre  ? dr::justify::centre
                  : op.justify == justify_right ? dr::justify::right
                                                : dr::justify::left;
        out.ops.push_back(std::move(o));
        break;
      }
    }
  }
  return out;
}

}  // namespace detail

using namespace detail;

std::vector<std::string> split_command(std::string_view command) {
  return kits_common::split_command_line(command);
}

namespace {

// Common end of both start calls, which have already noted the request, so the outcome note
// follows it. Only bit 1 of flags is read here: 3 waits for the child, 2 does not.
start_result start_words(const std::string& program, const std::vector<std::string>& args,
                         int flags) {
  start_result r;
  const bool wait_end = (flags & 1) != 0;
  // With starts disallowed the caller sees a success with exit status 0 and no kit error; only the
  // transcript tells the difference.
  if (!current().start_allowed()) {
    r.started = true;
    r.exit_status = 0;
    note("start recorded only");
    return r;
  }
  const kits_common::start_outcome o =
      kits_common::start_program(program, args, wait_end, {}, [] { current().pump_while_busy(); });
  r.started = o.started;
  const int status = o.exit_status;
  r.exit_status = r.started ? status : -1;
  // A negative status counts as a failure only when the end was waited for. A child that exits
  // with 3 is no kit error: it is just noted as "child ended 3".
  if (!r.started || (wait_end && status < 0)) {
    // not started, or ended by a signal
    set_kit_error(err_start_failed);
    note(r.started ? "child killed" : "start failed");
  } else if (wait_end) {
    note("child ended " + std::to_string(status));
  }
  return r;
}

}  // namespace

start_result start_command(std::string_view command, int flags) {
  const auto words = split_command(command);
  note("start_command " + quote(command) + " flags " + std::to_string(flags));
  if (words.empty()) {
    set_kit_error(err_start_failed);
    note("start failed");
    return {};
  }
  // The first word is the program, the rest its arguments; the empty check above makes front() and
  // begin() + 1 valid.
  return start_words(words.front(), {words.begin() + 1, words.end()}, flags);
}

// Arguments go on as given, without splitting, so "a b" stays one argument.
start_result start_program(std::string_view program, const std::vector<std::string>& arguments,
                           int flags) {
  std::string line = "start_program " + quote(program);
  for (const auto& a : arguments) line += " " + quote(a);
  note(line + " flags " + std::to_string(flags));
  if (program.empty()) {
    set_kit_error(err_start_failed);
    note("start failed");
    return {};
  }
  return start_words(std::string(program), arguments, flags);
}

// A configured browser command takes precedence over the backend's open_page. Success means that
// the browser was started, not that the page was shown, as its end is not awaited. Failure brings
// up a message box but sets no kit error here.
bool show_help(std::string_view page) {
  note("show_help " + quote(shown_path(std::string(page))));
  bool ok = false;
  if (!browser_command().empty()) {
    auto words = split_command(browser_command());
    if (!words.empty()) {
      // Appended after the split, so a page path with blanks stays one argument.
      words.emplace_back(page);
      const std::vector<std::string> args(words.begin() + 1, words.end());
      // The permission is tested first: where starts are disallowed nothing is launched, yet the
      // call reports success.
      ok = !current().start_allowed() || kits_common::start_program(words.front(), args, false).started;
    }
  } else {
    ok = current().open_page(std::string(page));
  }
  if (!ok) message_box("Cannot show the help page " + std::string(page), "Help", box_buttons::ok,
                       box_icon::exclamation);
  return ok;
}

}  // namespace winteracter
