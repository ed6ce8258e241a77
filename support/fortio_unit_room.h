// Internal to the formatting layer: a whole record put straight into the
// buffer of a file unit's stream, for records of known length.
#pragma once

#include <cstddef>

namespace fortio {

// line_room gives the place for n characters, the line end among them,
// where the unit is a file writing with that much room in its buffer and no
// record begun, else nullptr (the record then takes write_line);
// line_written(unit, n) then hands on the n characters written there.
// Nothing else may reach the unit between the two.
char* line_room(int unit, std::size_t n);
void line_written(int unit, std::size_t n);

}  // namespace fortio
