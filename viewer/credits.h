// credits.h -- the two credit texts, kept scrambled until first shown.
#pragma once

#include <string_view>

std::string_view TitleCredit();   // follows "von " under the title
std::string_view StatusCredit();  // the shorter text at the end of the status lines
