// list_chooser.h -- a framed list on the text screen to pick one item from.
//
// The window is centred on cell (ListCentreX, ListCentreY) with the title in
// its top frame line; items stand in one column, or two for more than 20.
// Cursor keys move the highlight with wrap-around, Home and End jump to the
// ends, Enter takes the highlighted item. There is no way to cancel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint8_t ListCentreX = 40;
inline constexpr uint8_t ListCentreY = 13;

// Number (1-based) of the chosen item; `initial` is highlighted first. Each
// item is cut to itemLen characters.
uint8_t ChooseFromList(std::string_view title, uint8_t itemLen, uint8_t spacing, uint8_t initial,
                       const std::vector<std::string>& items);
// The key loop over items drawn from (column0, row0) of the current window.
uint8_t ListSelect(uint8_t column0, uint8_t row0, uint8_t itemLen, uint8_t spacing, uint8_t initial,
                   const std::vector<std::string>& items);
