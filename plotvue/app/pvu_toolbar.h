// pvu_toolbar - the commands only toolbar buttons send: the X and Y window buttons
// (2001-2012), the previous and next reflection (2013, 2014), the profile-file buttons
// (2015-2017), the structure viewer (2020) and the three buttons of the reflection-
// stepping control window (2031-2033).
#pragma once

#include <string>

namespace pvu_toolbar {

// Runs the command when it is one of these buttons; false otherwise (2018 and 2019 have
// no command).
bool toolbar_command(int command);

// The profile file of pattern n of a multi-pattern refinement, from the name of another
// one: the name up to its last "_", the number, the name from its last ".".
std::string numbered_profile_name(const std::string& name, int n);

}  // namespace pvu_toolbar
