// The line-printer printouts of a pattern in the listing (unit 7): the table
// of the observed and calculated profile and the character-graphics plot.
// Records follow the line-printer convention: "1" starts a page.
#pragma once

// The profile table (Ipr = 1): pages of four columns of 60 points. The
// pattern's background array is left as it is.
void lp_pattern(int pattern);
// The plot (Ppl = 1), one line per point; s_int and s_diff are the
// intensity and the difference per plot column (0 becomes 50 in the
// caller's variable).
void lp_plot(int pattern, int& s_int, int& s_diff);
