#include "fortio_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "fortio_unit_room.h"

namespace fortio {
namespace {

enum class kind { none, std_in, std_out, std_err, file, in_stream, out_stream };

struct channel {
  kind k = kind::none;
  FILE* fp = nullptr;
  std::istream* is = nullptr;
  std::ostream* os = nullptr;
  std::string name;       // as given to open
  std::string canonical;  // for lookups by file name
  bool scratch = false;
  bool can_read = false;
  bool can_write = false;
  bool pending = false;   // a record written in part
  bool reading = false;   // last transfer was a read (files switch direction by a seek)
  bool mid_file = false;  // a write here must cut the file after it
  bool at_end = false;    // the last read met the end of the file
  bool write_failed = false;  // a write, flush or sync of the file failed
  char* buf = nullptr;    // getline buffer
  std::size_t cap = 0;
  // A regular file is read in blocks: records are handed out of rbuf
  // [rpos, rend), and the stream stands rend - rpos bytes past the next one.
  bool blocks = false;
  char* rbuf = nullptr;
  std::size_t rcap = 0, rpos = 0, rend = 0;
  char* out_buf = nullptr;  // the stream's buffer of a file open for writing
  long long written_back = 0;  // the file's bytes before this are asked to the disk

  channel() = default;
  channel(const channel&) = delete;
  channel& operator=(const channel&) = delete;
  ~channel() {
    if (fp) std::fclose(fp);
    std::free(buf);
    std::free(rbuf);
    std::free(out_buf);
  }
};

using stack = std::vector<std::unique_ptr<channel>>;

std::unique_ptr<channel> standard_channel(int unit) {
  auto c = std::make_unique<channel>();
  if (unit == unit_stdin) {
    c->k = kind::std_in;
    c->can_read = true;
  } else if (unit == unit_stdout) {
    c->k = kind::std_out;
    c->can_write = true;
  } else if (unit == unit_stderr) {
    c->k = kind::std_err;
    c->can_write = true;
  }
  return c;
}

std::unordered_map<int, stack>& registry() {
  static std::unordered_map<int, stack> r;
  return r;
}

constexpr std::size_t out_buffer_size = 1 << 16;

// Counts the changes of connections: a channel made, replaced or removed.
unsigned long long connection_changes = 0;

// The active connection of a unit, created on first use.
channel& active(int unit) {
  stack& s = registry()[unit];
  if (s.empty()) {
    s.push_back(standard_channel(unit));
    ++connection_changes;
  }
  return *s.back();
}

channel* find_active(int unit) {
  // A listing writes record after record to one unit: the last unit found
  // and its channel are kept until a connection changes.
  struct found {
    int unit = 0;
    unsigned long long changes = ~0ULL;
    channel* c = nullptr;
  };
  thread_local found last;
  if (last.c && last.unit == unit && last.changes == connection_changes) return last.c;
  auto& r = registry();
  auto it = r.find(unit);
  channel* c = nullptr;
  if (it == r.end() || it->second.empty()) {
    if (unit == unit_stdin || unit == unit_stdout || unit == unit_stderr) c = &active(unit);
  } else {
    c = it->second.back().get();
  }
  if (c) last = found{unit, connection_changes, c};
  return c;
}

std::string canonical_name(std::string_view file) {
  std::error_code ec;
  std::filesystem::path p(file);
  auto c = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  if (ec) return std::string(file);
  return c.string();
}

io_status not_open(int unit) {
  return make_status(iostat_not_open, "unit " + std::to_string(unit) + " is not connected");
}

io_status sys_error(const char* what, const channel& c) {
  const int err = errno;
  return make_status(iostat_io_error, std::string(what) + " failed on " +
                                          (c.name.empty() ? std::string("a standard stream") : c.name) +
                                          (err != 0 ? " (" + std::string(std::strerror(err)) + ")" : std::string()));
}

// The first failed write, flush, sync or close of a file since the last clear.
struct failure_record {
  bool set = false;
  std::string file, message;
};
failure_record& first_failure() {
  static failure_record f;
  return f;
}

// A failure on a file channel: remembered on the channel and, when it is the
// first since the last clear, for the program.
io_status file_failure(const char* what, channel& c) {
  io_status st = sys_error(what, c);
  if (c.k == kind::file) {
    c.write_failed = true;
    failure_record& f = first_failure();
    if (!f.set) f = {true, c.name, st.message};
  }
  return st;
}

FILE* out_file(const channel& c) {
  switch (c.k) {
    case kind::std_out: return stdout;
    case kind::std_err: return stderr;
    case kind::file: return c.fp;
    default: return nullptr;
  }
}

constexpr std::size_t in_block_size = 1 << 14;

// Gives back what was read ahead of the records handed out: the stream then
// stands at the start of the next record, as a seek, tell or write needs.
bool settle_read(channel& c) {
  const std::size_t ahead = c.rend - c.rpos;
  c.rpos = c.rend = 0;
  return ahead == 0 || std::fseek(c.fp, -static_cast<long>(ahead), SEEK_CUR) == 0;
}

// Reads more of the file behind what is held. Returns the bytes added, 0 at
// the end of the file, -1 on an error.
long fill_block(channel& c) {
  if (c.rpos > 0) {
    std::memmove(c.rbuf, c.rbuf + c.rpos, c.rend - c.rpos);
    c.rend -= c.rpos;
    c.rpos = 0;
  }
  if (c.rend == c.rcap) {  // a record longer than the block
    const std::size_t cap = c.rcap == 0 ? in_block_size : 2 * c.rcap;
    char* p = static_cast<char*>(std::realloc(c.rbuf, cap));
    if (!p) {
      errno = ENOMEM;
      return -1;
    }
    c.rbuf = p;
    c.rcap = cap;
  }
  errno = 0;
  const std::size_t n = ::fread_unlocked(c.rbuf + c.rend, 1, c.rcap - c.rend, c.fp);
  const bool failed = std::ferror(c.fp) != 0;
  const int err = errno;
  std::clearerr(c.fp);
  errno = err;
  c.rend += n;
  if (n == 0) return failed ? -1 : 0;
  return static_cast<long>(n);
}

// One record out of the block, into out (empty): up to an LF, a CR LF or a
// lone CR (files with CR-only line ends), or up to the end of the file.
io_status block_read(channel& c, std::string& out) {
  bool more = true;  // the file may hold more behind the block
  for (;;) {
    const char* b = c.rbuf + c.rpos;
    const std::size_t avail = c.rend - c.rpos;
    const char* lf = avail ? static_cast<const char*>(std::memchr(b, '\n', avail)) : nullptr;
    const std::size_t span = lf ? static_cast<std::size_t>(lf - b) : avail;
    const char* cr = span ? static_cast<const char*>(std::memchr(b, '\r', span)) : nullptr;
    if (cr) {
      const std::size_t at = static_cast<std::size_t>(cr - b);
      if (at + 1 < avail || !more) {
        out.append(b, at);
        c.rpos += at + 1;
        if (at + 1 < avail && cr[1] == '\n') ++c.rpos;
        return {};
      }
      // a CR last in the block: an LF may follow it
    } else if (lf) {
      out.append(b, span);
      c.rpos += span + 1;
      return {};
    } else if (!more) {
      if (avail == 0) {
        c.at_end = true;
        return make_status(iostat_end, "end of file");
      }
      out.append(b, avail);
      c.rpos = c.rend;
      return {};
    }
    const long n = fill_block(c);
    if (n < 0) return sys_error("read", c);
    more = n > 0;
  }
}

// Prepares a file for writing at its current position.
bool prepare_write(channel& c) {
  if (c.k != kind::file) return true;
  if (!settle_read(c)) return false;
  if (c.reading || c.mid_file) {
    const long pos = std::ftell(c.fp);
    if (pos < 0 || std::fseek(c.fp, pos, SEEK_SET) != 0) return false;
    if (c.mid_file || c.reading) {
      std::fflush(c.fp);
      if (::ftruncate(::fileno(c.fp), pos) != 0) return false;
    }
    c.reading = false;
    c.mid_file = false;
  }
  return true;
}

#if defined(__GLIBC__)
// Where n bytes go straight into the buffer of a stream: as the C library's
// own putc_unlocked puts a character (a stream that is not writing, or is
// line-buffered, shows no room); else nullptr.
char* buffer_room(FILE* f, std::size_t n) {
  return f->_IO_write_ptr && static_cast<std::size_t>(f->_IO_write_end - f->_IO_write_ptr) >= n ? f->_IO_write_ptr
                                                                                                : nullptr;
}
#endif

// ended: text ends with its line end (end is true).
io_status raw_write(channel& c, std::string_view text, bool end, bool ended = false) {
  if (!c.can_write) return make_status(iostat_bad_unit, "unit not open for writing");
  // A record and its line end go out in one call where the record is short
  // (a listing line): one call of the stream per record.
  char line[512];
  const bool joined = ended || (end && text.size() < sizeof line);
  if (joined && !ended) {
    if (!text.empty()) std::memcpy(line, text.data(), text.size());
    line[text.size()] = '\n';
  }
  const std::string_view whole = ended ? text : joined ? std::string_view(line, text.size() + 1) : text;
  if (c.k == kind::out_stream) {
    c.os->write(whole.data(), static_cast<std::streamsize>(whole.size()));
    if (end && !joined) c.os->put('\n');
    c.pending = !end;
    if (!end) c.os->flush();
    if (!*c.os) return sys_error("write", c);
    return {};
  }
  FILE* f = out_file(c);
  if (!f) return make_status(iostat_bad_unit, "unit not open for writing");
  if (!prepare_write(c)) return file_failure("seek", c);
  c.at_end = false;
  errno = 0;
  // A file's stream is the unit's alone: written without the stream's lock.
  // The standard streams are shared with the rest of the process.
  const bool own = c.k == kind::file;
#if defined(__GLIBC__)
  // Where the stream's buffer has room, the bytes go straight into it.
  if (char* room = own && !whole.empty() ? buffer_room(f, whole.size()) : nullptr) {
    std::memcpy(room, whole.data(), whole.size());
    f->_IO_write_ptr += whole.size();
  } else
#endif
  if (!whole.empty() && (own ? ::fwrite_unlocked(whole.data(), 1, whole.size(), f)
                             : std::fwrite(whole.data(), 1, whole.size(), f)) != whole.size())
    return file_failure("write", c);
  if (end && !joined && std::fputc('\n', f) == EOF) return file_failure("write", c);
  c.pending = !end;
  // A partial record is usually a prompt: let it show before the reply is read.
  if (!end && c.k != kind::file) std::fflush(f);
  return {};
}

io_status finish_pending(channel& c) {
  if (!c.pending) return {};
  return raw_write(c, {}, true);
}

// Reads one line into out (without its LF and a CR before it).
io_status raw_read(channel& c, std::string& out) {
  out.clear();
  if (!c.can_read) return make_status(iostat_bad_unit, "unit not open for reading");
  if (c.k == kind::in_stream) {
    if (!std::getline(*c.is, out)) {
      out.clear();
      c.at_end = true;
      return make_status(iostat_end, "end of file");
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return {};
  }
  FILE* f = c.k == kind::std_in ? stdin : c.fp;
  if (!f) return make_status(iostat_bad_unit, "unit not open for reading");
  if (c.k == kind::std_in) {
    std::fflush(stdout);
  } else if (!c.reading) {
    if (c.pending) {
      io_status s = finish_pending(c);
      if (!s) return s;
    }
    std::fflush(f);
    if (std::fseek(f, 0, SEEK_CUR) != 0) return sys_error("seek", c);
    c.reading = true;
  }
  if (c.blocks) return block_read(c, out);
  const ssize_t n = ::getline(&c.buf, &c.cap, f);
  if (n < 0) {
    if (std::ferror(f)) {
      std::clearerr(f);
      return sys_error("read", c);
    }
    std::clearerr(f);
    c.at_end = true;
    return make_status(iostat_end, "end of file");
  }
  std::size_t len = static_cast<std::size_t>(n);
  if (len > 0 && c.buf[len - 1] == '\n') --len;
  if (len > 0 && c.buf[len - 1] == '\r') --len;
  // A CR not followed by LF ends a record too (files with CR-only line ends):
  // the rest of what was read is read again as the next record.
  if (c.k == kind::file) {
    const void* cr = std::memchr(c.buf, '\r', len);
    if (cr != nullptr) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - c.buf);
      if (std::fseek(f, -static_cast<long>(static_cast<std::size_t>(n) - at - 1), SEEK_CUR) != 0)
        return sys_error("seek", c);
      len = at;
    }
  }
  out.assign(c.buf, len);
  return {};
}

// Start of the record that ends just before offset p.
bool previous_record_start(FILE* f, long p, long& start) {
  if (p <= 0) {
    start = 0;
    return true;
  }
  long q = p;  // search for a line end strictly before the previous record's own
  char ch = 0;
  if (std::fseek(f, p - 1, SEEK_SET) != 0 || std::fread(&ch, 1, 1, f) != 1) return false;
  if (ch == '\n' || ch == '\r') q = p - 1;
  if (ch == '\n' && q > 0) {  // the CR of a CR LF belongs to the same line end
    if (std::fseek(f, q - 1, SEEK_SET) != 0 || std::fread(&ch, 1, 1, f) != 1) return false;
    if (ch == '\r') --q;
  }
  char block[4096];
  while (q > 0) {
    const long n = q >= static_cast<long>(sizeof block) ? static_cast<long>(sizeof block) : q;
    if (std::fseek(f, q - n, SEEK_SET) != 0 || std::fread(block, 1, static_cast<std::size_t>(n), f) != static_cast<std::size_t>(n))
      return false;
    for (long i = n - 1; i >= 0; --i) {
      if (block[i] == '\n' || block[i] == '\r') {  // LF, or a CR-only line end
        start = q - n + i + 1;
        return true;
      }
    }
    q -= n;
  }
  start = 0;
  return true;
}

}  // namespace

io_status open(int unit, std::string_view file, const open_options& opt) {
  if (unit < 0) return make_status(iostat_bad_unit, "negative unit number");
  const bool scratch = opt.status == file_status::scratch;
  std::string canon;
  if (!scratch) {
    if (file.empty()) return make_status(iostat_open_failed, "no file name given");
    canon = canonical_name(file);
    for (auto& [u, s] : registry()) {
      if (u != unit && !s.empty() && s.back()->k == kind::file && s.back()->canonical == canon)
        return make_status(iostat_open_failed, "file " + std::string(file) + " is already open on unit " + std::to_string(u));
    }
  }
  // Close what the unit holds now.
  if (channel* c = find_active(unit); c && c->k != kind::none) {
    io_status s = close(unit);
    if (!s) return s;
  }
  auto c = std::make_unique<channel>();
  c->k = kind::file;
  c->scratch = scratch;
  c->can_read = opt.action != file_action::write;
  c->can_write = opt.action != file_action::read;
  const std::string path(file);
  if (scratch) {
    c->fp = std::tmpfile();
    if (!c->fp) return make_status(iostat_open_failed, "cannot create a scratch file");
  } else {
    const bool exists = file_exists(file);
    bool create = false;
    switch (opt.status) {
      case file_status::old:
        if (!exists) return make_status(iostat_open_failed, "file " + path + " does not exist");
        break;
      case file_status::new_file:
        if (exists) return make_status(iostat_open_failed, "file " + path + " already exists");
        create = true;
        break;
      case file_status::replace: create = true; break;
      case file_status::unknown: create = !exists; break;
      case file_status::scratch: break;
    }
    if (create && opt.action == file_action::read)
      return make_status(iostat_open_failed, "file " + path + " cannot be created for reading");
    if (create) {
      FILE* t = std::fopen(path.c_str(), "wb");
      if (!t) return make_status(iostat_open_failed, "cannot create file " + path);
      std::fclose(t);
    }
    const char* mode = opt.action == file_action::read ? "rb" : "r+b";
    c->fp = std::fopen(path.c_str(), mode);
    if (!c->fp && opt.action == file_action::write) {
      // A file we may write but not read: open for appending only when asked.
      c->fp = std::fopen(path.c_str(), opt.position == file_position::append ? "ab" : "wb");
      c->can_read = false;
    }
    if (!c->fp) return make_status(iostat_open_failed, "cannot open file " + path);
    c->name = path;
    // A file that existed has the name worked out above; one just made may
    // resolve otherwise now (a link that pointed nowhere before).
    c->canonical = exists ? std::move(canon) : canonical_name(file);
  }
  // Records go to the file in blocks of 64 KiB (some 700 listing lines)
  // rather than of the system's default 4 KiB.
  if (c->can_write) {
    c->out_buf = static_cast<char*>(std::malloc(out_buffer_size));
    if (c->out_buf && std::setvbuf(c->fp, c->out_buf, _IOFBF, out_buffer_size) != 0) {
      std::free(c->out_buf);
      c->out_buf = nullptr;
    }
  }
  struct stat st {};
  const bool regular = ::fstat(::fileno(c->fp), &st) == 0 && S_ISREG(st.st_mode);
  // A device or a pipe is read a line at a time: a block would wait for more
  // than the next record.
  c->blocks = regular && c->can_read;
  if (opt.position == file_position::append) {
    if (std::fseek(c->fp, 0, SEEK_END) != 0) return make_status(iostat_open_failed, "cannot position file " + path);
  } else {
    // A first write replaces what follows; a device or a pipe has no
    // position to cut at.
    c->mid_file = regular;
  }
  stack& s = registry()[unit];
  if (s.empty()) {
    s.push_back(std::move(c));
  } else {
    s.back() = std::move(c);
  }
  ++connection_changes;
  return {};
}

io_status close(int unit, close_status st) {
  auto& r = registry();
  auto it = r.find(unit);
  if (it == r.end() || it->second.empty()) return {};
  channel& c = *it->second.back();
  io_status res = finish_pending(c);
  if (c.k == kind::out_stream) c.os->flush();
  if (c.k == kind::file) {
    // A write that failed earlier (the stream's error flag: a buffer flushed
    // in between onto a full disk) fails the close as well.
    errno = 0;
    const bool flushed = !c.can_write || (std::fflush(c.fp) == 0 && !std::ferror(c.fp));
    if (!flushed && res) res = file_failure("write", c);
    if (std::fclose(c.fp) != 0 && res) res = file_failure("close", c);
    if (c.write_failed && res) res = sys_error("write", c);
    c.fp = nullptr;
    if (st == close_status::del && !c.scratch) std::remove(c.name.c_str());
  } else if (c.k == kind::std_out || c.k == kind::std_err) {
    std::fflush(out_file(c));
  }
  if (c.k == kind::std_in || c.k == kind::std_out || c.k == kind::std_err) return res;  // stay connected
  if (it->second.size() == 1 && (unit == unit_stdin || unit == unit_stdout || unit == unit_stderr)) {
    it->second.back() = standard_channel(unit);
  } else {
    it->second.back() = std::make_unique<channel>();
  }
  ++connection_changes;
  return res;
}

bool is_open(int unit) {
  channel* c = find_active(unit);
  return c && c->k != kind::none;
}

int unit_of_file(std::string_view file) {
  const std::string canon = canonical_name(file);
  for (auto& [u, s] : registry())
    if (!s.empty() && s.back()->k == kind::file && s.back()->canonical == canon) return u;
  return -1;
}

bool file_exists(std::string_view file) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(file), ec);
}

std::string unit_file_name(int unit) {
  channel* c = find_active(unit);
  return c && c->k == kind::file ? c->name : std::string();
}

int find_free_unit(int lo, int hi) {
  for (int u = lo; u <= hi; ++u)
    if (!is_open(u)) return u;
  return -1;
}

io_status rewind(int unit) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  io_status s = finish_pending(*c);
  if (!s) return s;
  if (c->k == kind::file) {
    c->rpos = c->rend = 0;
    std::fflush(c->fp);
    if (std::fseek(c->fp, 0, SEEK_SET) != 0) return sys_error("rewind", *c);
    c->at_end = false;
    c->reading = true;
    c->mid_file = true;
  } else if (c->k == kind::in_stream) {
    c->is->clear();
    c->is->seekg(0);
    c->at_end = false;
    if (!*c->is) return sys_error("rewind", *c);
  }
  return {};
}

io_status backspace(int unit) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  io_status s = finish_pending(*c);
  if (!s) return s;
  if (c->k == kind::file) {
    if (!settle_read(*c)) return sys_error("backspace", *c);
    std::fflush(c->fp);
    if (c->at_end) {
      // the first backspace after an end of file steps back over the end only
      c->at_end = false;
      return {};
    }
    const long p = std::ftell(c->fp);
    long start = 0;
    if (p < 0 || !previous_record_start(c->fp, p, start) || std::fseek(c->fp, start, SEEK_SET) != 0)
      return sys_error("backspace", *c);
    c->reading = true;
    c->mid_file = true;
    return {};
  }
  if (c->k == kind::in_stream) {
    // Only seekable streams (string streams) can step back.
    if (c->at_end) {
      c->at_end = false;
      c->is->clear();
      return {};
    }
    std::istream& is = *c->is;
    is.clear();
    std::streamoff p = is.tellg();
    if (p < 0) return make_status(iostat_bad_unit, "unit cannot be backspaced");
    std::streamoff q = p;
    auto char_at = [&](std::streamoff k) {
      is.seekg(k);
      return static_cast<char>(is.get());
    };
    if (q > 0 && char_at(q - 1) == '\n') --q;
    while (q > 0 && char_at(q - 1) != '\n') --q;
    is.clear();
    is.seekg(q);
    return {};
  }
  return make_status(iostat_bad_unit, "unit cannot be backspaced");
}

io_status flush(int unit) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  if (c->k == kind::out_stream) c->os->flush();
  errno = 0;
  if (!c->can_write) return {};  // nothing to send, and an input buffer stays
  if (FILE* f = out_file(*c); f && std::fflush(f) != 0) return file_failure("write", *c);
  return {};
}

io_status sync(int unit) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  if (io_status st = finish_pending(*c); !st) return st;
  if (c->k != kind::file) return flush(unit);
  errno = 0;
  if (std::fflush(c->fp) != 0 || std::ferror(c->fp)) return file_failure("write", *c);
  if (::fsync(::fileno(c->fp)) != 0) return file_failure("sync", *c);
  return {};
}

void start_writeback(int unit) {
#if defined(__linux__)
  channel* c = find_active(unit);
  if (!c || c->k != kind::file || !c->can_write || !c->fp) return;
  const int saved = errno;
  const int fd = ::fileno(c->fp);
  // What the system holds of the file: the stream's buffer stays as it is.
  const off_t end = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_CUR);
  if (end >= 0) {
    if (end < c->written_back) c->written_back = 0;  // the file was cut or rewound
    if (end > c->written_back &&
        ::sync_file_range(fd, c->written_back, end - c->written_back, SYNC_FILE_RANGE_WRITE) == 0)
      c->written_back = end;
  }
  errno = saved;
#else
  (void)unit;
#endif
}

placed_file begin_placed(int unit) {
  channel* c = find_active(unit);
  if (!c || c->k != kind::file || !c->can_write || !c->fp) return {};
  if (!finish_pending(*c) || !prepare_write(*c)) return {};  // the unit's own write reports it
  const int fd = ::fileno(c->fp);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return {};  // every write would go to the end
  errno = 0;
  if (std::fflush(c->fp) != 0) {
    file_failure("write", *c);
    return {};
  }
  const off_t start = ::ftello(c->fp);
  if (start < 0) return {};
  c->at_end = false;
  return {fd, static_cast<long long>(start)};
}

bool write_placed(const placed_file& f, long long at, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  off_t where = static_cast<off_t>(f.start + at);
  while (left > 0) {
    const ssize_t n = ::pwrite(f.fd, p, left, where);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    where += n;
  }
  return true;
}

void start_writeback_placed(const placed_file& f, long long from, long long to) {
#if defined(__linux__)
  if (f.fd < 0 || to <= from) return;
  const int saved = errno;
  ::sync_file_range(f.fd, static_cast<off_t>(f.start + from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
  errno = saved;
#else
  (void)f;
  (void)from;
  (void)to;
#endif
}

io_status end_placed(int unit, const placed_file& f, long long length, int err) {
  channel* c = find_active(unit);
  if (!c || c->k != kind::file || !c->fp) return not_open(unit);
  const off_t end = static_cast<off_t>(f.start + length);
  errno = 0;
  struct stat st {};
  if (::fstat(::fileno(c->fp), &st) == 0 && st.st_size > end && ::ftruncate(::fileno(c->fp), end) != 0)
    return file_failure("write", *c);
  if (::fseeko(c->fp, end, SEEK_SET) != 0) return file_failure("seek", *c);
  if (err != 0) {
    errno = err;
    return file_failure("write", *c);
  }
  return {};
}

bool write_failure(std::string& file, std::string& message) {
  const failure_record& f = first_failure();
  if (!f.set) return false;
  file = f.file;
  message = f.message;
  return true;
}

void clear_write_failure() { first_failure() = {}; }

io_status read_record(int unit, std::string& line) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) {
    line.clear();
    return not_open(unit);
  }
  return raw_read(*c, line);
}

io_status write_record(int unit, std::string_view text) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  return raw_write(*c, text, true);
}

io_status write_line(int unit, std::string_view text_and_line_end) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  return raw_write(*c, text_and_line_end, true, true);
}

char* line_room(int unit, std::size_t n) {
#if defined(__GLIBC__)
  channel* c = find_active(unit);
  // A file of the unit's own, writing already, with nothing read ahead and
  // no record begun: what raw_write would hand to the stream's buffer.
  if (!c || c->k != kind::file || !c->can_write || c->pending || c->reading || c->mid_file || c->rend != c->rpos)
    return nullptr;
  return buffer_room(c->fp, n);
#else
  (void)unit;
  (void)n;
  return nullptr;
#endif
}

void line_written(int unit, std::size_t n) {
#if defined(__GLIBC__)
  channel* c = find_active(unit);
  c->rpos = c->rend = 0;
  c->at_end = false;
  c->fp->_IO_write_ptr += n;
#else
  (void)unit;
  (void)n;
#endif
}

io_status write_partial(int unit, std::string_view text) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  return raw_write(*c, text, false);
}

io_status end_record(int unit) {
  channel* c = find_active(unit);
  if (!c || c->k == kind::none) return not_open(unit);
  return finish_pending(*c);
}

bool record_pending(int unit) {
  channel* c = find_active(unit);
  return c && c->pending;
}

void redirect_unit(int unit, std::ostream& os) {
  active(unit);  // keep the standard connection beneath
  auto c = std::make_unique<channel>();
  c->k = kind::out_stream;
  c->os = &os;
  c->can_write = true;
  registry()[unit].push_back(std::move(c));
  ++connection_changes;
}

void redirect_unit(int unit, std::istream& is) {
  active(unit);
  auto c = std::make_unique<channel>();
  c->k = kind::in_stream;
  c->is = &is;
  c->can_read = true;
  registry()[unit].push_back(std::move(c));
  ++connection_changes;
}

void restore_unit(int unit) {
  auto& r = registry();
  auto it = r.find(unit);
  if (it == r.end() || it->second.size() <= 1) return;
  channel& c = *it->second.back();
  if (c.k == kind::out_stream) c.os->flush();
  it->second.pop_back();
  ++connection_changes;
}

struct capture_output::impl {
  std::ostringstream os;
};

capture_output::capture_output(int unit) : unit_(unit), p_(new impl) { redirect_unit(unit_, p_->os); }

capture_output::~capture_output() {
  restore_unit(unit_);
  delete p_;
}

std::string capture_output::text() const { return p_->os.str(); }

std::vector<std::string> capture_output::lines() const {
  std::vector<std::string> out;
  const std::string t = p_->os.str();
  std::size_t b = 0;
  while (b < t.size()) {
    std::size_t e = t.find('\n', b);
    if (e == std::string::npos) {
      out.push_back(t.substr(b));
      break;
    }
    out.push_back(t.substr(b, e - b));
    b = e + 1;
  }
  return out;
}

void capture_output::clear() {
  p_->os.str(std::string());
  p_->os.clear();
}

struct feed_input::impl {
  std::istringstream is;
  explicit impl(std::string t) : is(std::move(t)) {}
};

feed_input::feed_input(std::string text, int unit) : unit_(unit), p_(new impl(std::move(text))) {
  redirect_unit(unit_, p_->is);
}

feed_input::~feed_input() {
  restore_unit(unit_);
  delete p_;
}

}  // namespace fortio
