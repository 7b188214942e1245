// video_bios.cpp -- int 10h: mode set and query, cursor, pages, teletype, palette, vendor calls.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/host_link.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/memory.h"
#include "platform/machine/speaker.h"
#include "platform/machine/trace.h"
#include "platform/machine/video.h"
#include "platform/machine/video_card.h"

namespace {

// BIOS data area offsets of the video BIOS.
constexpr uint16_t BdaColumns = 0x4A;
constexpr uint16_t BdaPageSize = 0x4C;
constexpr uint16_t BdaPageStart = 0x4E;
constexpr uint16_t BdaCursor = 0x50;       // 8 words: column low, row high
constexpr uint16_t BdaCursorShape = 0x60;  // CH start (high), CL end (low)
constexpr uint16_t BdaPage = 0x62;
constexpr uint16_t BdaCrtcPort = 0x63;
constexpr uint16_t BdaRows = 0x84;  // rows - 1
constexpr uint16_t BdaCharHeight = 0x85;

// An 80 × 25 page of two-byte cells takes 4000 bytes, so the last 96 bytes of each 4096-byte page
// hold no visible cell.
constexpr uint16_t TextPageSize = 0x1000;

uint32_t Bda(uint16_t offset) {
    return RealAddress(BiosDataSegment, offset);
}

// Mode byte of 40h:49h and function 0Fh: VESA modes show as 80h + (number
// mod 80h), numbers no BIOS mode uses.
uint8_t ModeByte(uint16_t number) {
    // For example 13h stays 13h, while VESA mode 101h becomes 80h | 01h = 81h.
    return number < 0x100 ? static_cast<uint8_t>(number)
                          : static_cast<uint8_t>(0x80 | (number & 0x7F));
}

bool TextShown() {
    return Card.kind == FrameKind::Text;
}
// A graphics cell is always 8 pixels wide, so 320 pixels give 40 columns and 640 give 80.
uint8_t Columns() {
    return TextShown() ? 80 : static_cast<uint8_t>(Card.mode->width / 8);
}
// Chosen so that the usual heights divide into whole rows: 200 / 8 = 25, 350 / 14 = 25, 480 / 16 =
// 30.
uint8_t CharHeight() {
    if (TextShown()) return 16;
    return Card.mode->height <= 200 ? 8 : Card.mode->height == 350 ? 14 : 16;
}
// The division rounds down: 600 lines of 16-line cells give 37 rows, and the last 8 lines belong
// to no row.
uint8_t Rows() {
    return TextShown() ? 25 : static_cast<uint8_t>(Card.mode->height / CharHeight());
}

// Row in the high byte, column in the low one: 0A05h is row 10, column 5. The mask keeps the
// lookup within the eight stored words.
uint16_t CursorOf(uint8_t page) {
    return ReadWord(Bda(BdaCursor + 2 * (page & 7)));
}

// Each page keeps its own position in the BIOS data area, but the CRT controller has a single
// cursor, so its registers change only when the page is the one shown in a text mode.
void SetCursor(uint8_t page, uint8_t row, uint8_t column) {
    WriteWord(Bda(BdaCursor + 2 * (page & 7)), static_cast<uint16_t>(row << 8 | column));
    if ((page & 7) == Card.page && TextShown()) {
        // The CRT controller counts cells, not bytes, hence displayStart / 2. Page 1, row 2,
        // column 3 gives 2048 + 160 + 3 = 2211 = 08A3h: 08h goes to 0Eh and A3h to 0Fh.
        uint16_t at = static_cast<uint16_t>(Card.displayStart / 2 + row * 80 + column);
        Vga.crtc[0x0E] = at >> 8;
        Vga.crtc[0x0F] = at & 0xFF;
    }
}

uint8_t* TextCell(uint8_t page, uint8_t row, uint8_t column) {
    return VideoMemory() + (page & 7) * TextPageSize + (row * 80 + column) * 2;
}

// Scrolls the window rows top..bottom, columns left..right of a text page by
// `lines` (up when positive; 0 or more than the height clears it).
void ScrollText(uint8_t page, int lines, uint8_t attribute, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right) {
    // Callers may pass a corner beyond the screen to mean its edge; clipping here also makes a
    // window that starts off the screen fail the next test.
    if (bottom > 24) bottom = 24;
    if (right > 79) right = 79;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // Clearing is folded into one case: 0, or a distance of at least the window's height in either
    // direction, becomes exactly the height, so the branches below see only real moves.
    if (lines == 0 || lines >= height || -lines >= height) lines = height;
    int width = right - left + 1;
    // Blanks one row between left and right only; cells beside the window keep their contents.
    auto blank = [&](int row) {
        for (int c = 0; c < width; ++c) {
            uint8_t* cell =
                TextCell(page, static_cast<uint8_t>(row), static_cast<uint8_t>(left + c));
            cell[0] = ' ';
            cell[1] = attribute;
        }
    };
    if (lines == height) {
        for (int r = top; r <= bottom; ++r) blank(r);
    } else if (lines > 0) {
        // Copying from the top down reads each source row before it is overwritten. With lines = 2
        // on rows 0..24, rows 2..24 move to 0..22 and rows 23 and 24 are blanked.
        for (int r = top; r + lines <= bottom; ++r)
            std::memmove(TextCell(page, r, left), TextCell(page, r + lines, left), width * 2);
        for (int r = bottom - lines + 1; r <= bottom; ++r) blank(r);
    } else {
        // Here lines is negative, so r + lines is the source row above, and the copy must run from
        // the bottom up. With lines = -1 on rows 5..10, row 9 goes to 10 and so on to 5 into 6,
        // then row 5 is blanked.
        for (int r = bottom; r + lines >= top; --r)
            std::memmove(TextCell(page, r, left), TextCell(page, r + lines, left), width * 2);
        for (int r = top; r < top - lines; ++r) blank(r);
    }
}

// One glyph cell in a graphics mode (planar and 8-bit modes), in colour `color`.
void DrawGlyph(uint8_t ch, uint8_t row, uint8_t column, uint8_t color) {
    if (row >= Rows() || column >= Columns())
        return;  // a cursor set off the screen: no cell to draw
    uint8_t height = CharHeight();
    uint8_t* memory = VideoMemory();
    for (int y = 0; y < height; ++y) {
        // The 16-row font is thinned to the cell's height: at height 8 the even rows 0, 2 .. 14
        // are used, at 14 rows 7 and 15 drop out.
        uint8_t bits = TextFont8x16[ch * 16 + y * 16 / height];
        uint32_t line = (row * height + y) * Card.pitch;
        if (Card.kind == FrameKind::Planar) {
            uint32_t at = line + column;
            // One byte per plane covers the cell's eight pixels. Colour 5 puts the glyph's bits in
            // planes 0 and 2 and zeros in 1 and 3, so the background becomes colour 0. The store
            // goes straight to memory, past the latches and the write modes.
            for (int p = 0; p < 4; ++p) memory[p * PlaneSize + at] = (color >> p & 1) ? bits : 0;
        } else if (Card.mode->bits == 8) {
            // Bit 7 is the leftmost pixel, and clear bits overwrite the background with 0. Modes
            // of 15 bits and more match neither branch and draw nothing.
            for (int x = 0; x < 8; ++x)
                memory[line + column * 8 + x] = (bits >> (7 - x) & 1) ? color : 0;
        }
    }
}

// Graphics modes scroll the whole screen up by one character row.
void ScrollGraphics() {
    uint8_t* memory = VideoMemory();
    // Bytes in one character row: a pitch of 320 with 8-line cells moves the picture by 2560
    // bytes.
    uint32_t moved = Card.pitch * CharHeight();
    uint32_t total = Card.pitch * Card.mode->height;
    // A picture that does not fit its plane, or video memory in a packed mode, is left unscrolled,
    // which keeps the moves below in bounds.
    if (total > (Card.kind == FrameKind::Planar ? PlaneSize : VideoMemorySize)) return;
    // A packed picture is one run from offset 0; a planar one needs the same move in each of its
    // four planes.
    int planes = Card.kind == FrameKind::Planar ? 4 : 1;
    for (int p = 0; p < planes; ++p) {
        uint8_t* base = memory + p * PlaneSize;
        // Source and destination overlap, so this must be memmove; the freed bottom row is then
        // filled with colour 0.
        std::memmove(base, base + moved, total - moved);
        std::memset(base + total - moved, 0, moved);
    }
}

// Takes the cursor from the BIOS data area, handles one character there and stores the new
// position through SetCursor. Graphics modes use the position kept for page 0.
void Teletype(uint8_t ch, uint8_t color) {
    uint8_t page = TextShown() ? Card.page : 0;
    uint16_t pos = CursorOf(page);
    int row = pos >> 8, column = pos & 0xFF;
    // The bell returns early: it neither reaches Host.teletypeByte nor moves the cursor.
    if (ch == 7) {
        Bell();
        return;
    }
    Host.teletypeByte(ch);
    switch (ch) {
        case '\r':
            column = 0;
            break;
        case '\n':
            ++row;
            break;
        case '\b':
            // Backspace only moves the cursor; it erases nothing and stops at column 0.
            if (column > 0) --column;
            break;
        default:
            // Text modes store the character byte alone, so the cell keeps its attribute; `color`
            // matters only in graphics modes.
            if (TextShown())
                TextCell(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column))[0] = ch;
            else
                DrawGlyph(ch, static_cast<uint8_t>(row), static_cast<uint8_t>(column), color);
            if (++column >= Columns()) {
                column = 0;
                ++row;
            }
    }
    // Reached by a line feed or by wrapping after the last column. In text mode, row 25 is pulled
    // back to 24 and the page scrolls by one line, the new line taking the attribute found at the
    // cursor's place on the last row before the scroll.
    if (row >= Rows()) {
        row = Rows() - 1;
        if (TextShown())
            ScrollText(page, 1,
                       TextCell(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column))[1],
                       0, 0, 24, 79);
        else
            ScrollGraphics();
    }
    SetCursor(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void SelectPage(uint8_t page) {
    if (!TextShown() || page > 7) return;
    // Page and display start must be set before SetCursor below, which compares against the one
    // and adds the other.
    Card.page = page;
    Card.displayStart = page * TextPageSize;
    WriteByte(Bda(BdaPage), page);
    WriteWord(Bda(BdaPageStart), static_cast<uint16_t>(Card.displayStart));
    // The start address counts cells: page 1 starts at byte 4096, cell 2048 = 0800h, so 0Ch gets
    // 08h and 0Dh gets 00h.
    Vga.crtc[0x0C] = static_cast<uint8_t>(Card.displayStart / 2 >> 8);
    Vga.crtc[0x0D] = static_cast<uint8_t>(Card.displayStart / 2);
    // Storing the page's own position again leaves it unchanged but points the CRT controller's
    // cursor into the new page.
    uint16_t pos = CursorOf(page);
    SetCursor(page, pos >> 8, pos & 0xFF);
}

void SetCursorShape(uint16_t shape) {
    WriteWord(Bda(BdaCursorShape), shape);
    Vga.crtc[0x0A] = shape >> 8;
    Vga.crtc[0x0B] = shape & 0xFF;
}

// Function 10h: attribute registers and colour registers.
void Palette(Registers& r) {
    switch (r.al()) {
        case 0x00:
            // Only the 16 palette registers can be set this way; a larger BL is ignored.
            if (r.bl() < 16) Vga.attr[r.bl()] = r.bh();
            break;
        case 0x01:
            Vga.attr[0x11] = r.bh();
            break;
        case 0x02: {  // 16 palette registers and the overscan from ES:DX
            uint32_t at = ServiceBufferAddress(r.es, r.dx, 17);
            for (int i = 0; i < 16; ++i) Vga.attr[i] = ReadByte(at + i);
            Vga.attr[0x11] = ReadByte(at + 16);
            break;
        }
        case 0x03:
            // Moves bit 0 of BL to bit 3 of the mode control register, which chooses between
            // blinking and bright backgrounds, and keeps the other bits: 01h with BL = 1 becomes
            // 09h.
            Vga.attr[0x10] = static_cast<uint8_t>((Vga.attr[0x10] & ~0x08) | (r.bl() & 1) << 3);
            break;
        case 0x07:
            if (r.bl() < 32) r.setBh(Vga.attr[r.bl()]);
            break;
        case 0x08:
            r.setBh(Vga.attr[0x11]);
            break;
        case 0x09: {
            uint32_t at = ServiceBufferAddress(r.es, r.dx, 17);
            for (int i = 0; i < 16; ++i) WriteByte(at + i, Vga.attr[i]);
            WriteByte(at + 16, Vga.attr[0x11]);
            break;
        }
        case 0x10:
            // DAC components have 6 bits, so the mask keeps each within 0..63.
            Vga.dac[r.bx & 0xFF][0] = r.dh() & 0x3F;
            Vga.dac[r.bx & 0xFF][1] = r.ch() & 0x3F;
            Vga.dac[r.bx & 0xFF][2] = r.cl() & 0x3F;
            break;
        case 0x12: {  // CX entries from BX, three bytes each from ES:DX
            // An empty range ends here, before a buffer is asked for.
            if (r.cx == 0) break;
            uint32_t at = ServiceBufferAddress(r.es, r.dx, 3u * r.cx);
            // Entry numbers wrap at 256: BX = FEh with CX = 4 sets entries 254, 255, 0 and 1.
            for (uint32_t i = 0; i < r.cx; ++i)
                for (int c = 0; c < 3; ++c)
                    Vga.dac[(r.bx + i) & 0xFF][c] = ReadByte(at + 3 * i + c) & 0x3F;
            break;
        }
        case 0x15:
            r.setDh(Vga.dac[r.bx & 0xFF][0]);
            r.setCh(Vga.dac[r.bx & 0xFF][1]);
            r.setCl(Vga.dac[r.bx & 0xFF][2]);
            break;
        case 0x17: {
            if (r.cx == 0) break;
            uint32_t at = ServiceBufferAddress(r.es, r.dx, 3u * r.cx);
            for (uint32_t i = 0; i < r.cx; ++i)
                for (int c = 0; c < 3; ++c)
                    WriteByte(at + 3 * i + c, Vga.dac[(r.bx + i) & 0xFF][c]);
            break;
        }
        default:
            break;
    }
}

// A mode set by a vendor call: AX = 0010h on success, AX unchanged otherwise.
void VendorMode(Registers& r, const CardMode* mode) {
    // The card has no such mode: the current one stays, and the unchanged AX tells the caller so.
    if (mode == nullptr) return;
    SetCardMode(*mode, true);
    r.ax = 0x0010;
}

bool IsCard(const char* name) {
    return std::strcmp(Card.card->name, name) == 0;
}

void VendorFunctions(Registers& r) {
    switch (r.ax) {
        case 0x6F00:  // Video Seven installation check
            if (Card.card->bank == BankKind::VideoSeven) r.bx = 0x5637;
            break;
        case 0x6F05:
            if (Card.card->bank != BankKind::VideoSeven) break;
            // The vendor's own list is tried first, then the BIOS list, so a standard mode number
            // works through this call too.
            VendorMode(r, FindCardMode(r.bl(), ModeCall::VideoSeven)
                              ? FindCardMode(r.bl(), ModeCall::VideoSeven)
                              : FindCardMode(r.bl(), ModeCall::Bios));
            break;
        case 0x10E0:
            VendorMode(r, FindCardMode(r.bl(), ModeCall::TrueE0));
            break;
        case 0x10F0:
            // BL = FFh marks the 24-bit form with the mode in BH; any other BL is itself a HiColor
            // mode number.
            VendorMode(r, r.bl() == 0xFF ? FindCardMode(r.bh(), ModeCall::TrueF0)
                                         : FindCardMode(r.bl(), ModeCall::HiColor));
            break;
        case 0x10F2:  // HiColor pixel format: BL = 0 5-5-5, 2 5-6-5
            // Accepted only while a HiColor mode is set on this card; otherwise AX stays as it was
            // and the pixel format is kept.
            if (IsCard("w32") && Card.mode->call == ModeCall::HiColor &&
                (r.bl() == 0 || r.bl() == 2)) {
                Card.hiColor16 = r.bl() == 2;
                r.ax = 0x0010;
            }
            break;
        default:
            break;
    }
}

void VideoInterrupt(Registers& r) {
    // Both marks are raised before the function is looked at, so even a query counts as a change
    // and no branch has to do it.
    ScreenChanged = true;
    ++VideoWindowEpoch;
    switch (r.ah()) {
        case 0x00: {
            // Bit 7 of AL asks to keep video memory and is not part of the number: 93h sets mode
            // 13h without clearing.
            const CardMode* mode = FindCardMode(r.al() & 0x7F, ModeCall::Bios);
            if (mode == nullptr)
                mode =
                    FindCardMode(r.al() & 0x7F, ModeCall::VideoSeven);  // its BIOS takes both calls
            if (mode != nullptr) SetCardMode(*mode, !(r.al() & 0x80));
            break;
        }
        case 0x01:
            SetCursorShape(r.cx);
            break;
        case 0x02:
            SetCursor(r.bh(), r.dh(), r.dl());
            break;
        case 0x03:
            // Answered from the BIOS data area, so it also works for a page that is not shown.
            r.dx = CursorOf(r.bh());
            r.cx = ReadWord(Bda(BdaCursorShape));
            break;
        case 0x05:
            SelectPage(r.al());
            break;
        case 0x06:
        case 0x07:
            // Function 07h scrolls down by passing a negative count; AL = 0 stays 0 and clears the
            // window in both functions.
            if (TextShown())
                ScrollText(Card.page, r.ah() == 0x06 ? r.al() : -r.al(), r.bh(), r.ch(), r.cl(),
                           r.dh(), r.dl());
            break;
        case 0x08: {
            if (!TextShown()) break;
            uint16_t pos = CursorOf(r.bh());
            uint8_t* cell = TextCell(r.bh(), pos >> 8, pos & 0xFF);
            r.ax = static_cast<uint16_t>(cell[1] << 8 | cell[0]);
            break;
        }
        case 0x09:
        case 0x0A: {
            if (!TextShown()) break;
            uint16_t pos = CursorOf(r.bh());
            uint32_t at = ((pos >> 8) * 80 + (pos & 0xFF)) * 2;
            // A run may continue over line ends but stops at the page's 4000 visible bytes: from
            // row 24, column 78 (offset 3996) at most two cells are written, however large CX is.
            // The cursor does not move.
            for (uint32_t i = 0; i < r.cx && at + 2 * i < 4000; ++i) {
                uint8_t* cell = VideoMemory() + (r.bh() & 7) * TextPageSize + at + 2 * i;
                cell[0] = r.al();
                if (r.ah() == 0x09) cell[1] = r.bl();
            }
            break;
        }
        case 0x0E:
            Teletype(r.al(), r.bl());
            break;
        case 0x0F:
            r.setAl(ModeByte(Card.modeNumber));
            r.setAh(Columns());
            r.setBh(Card.page);
            break;
        case 0x10:
            // The palette functions handled here all lie below E0h, so the vendor calls can share
            // AH = 10h with them.
            if (r.al() >= 0xE0)
                VendorFunctions(r);
            else
                Palette(r);
            break;
        case 0x12:
            if (r.bl() == 0x10) r.bx = 0x0003;  // colour, 256 KiB
            break;
        case 0x1A:
            if (r.al() == 0x00) {
                r.setAl(0x1A);
                // AL = 1Ah tells the caller that the function exists; BL = 07h reports a VGA with
                // a monochrome display, 08h one with a colour display.
                r.bx = Card.modeNumber == 7 ? 0x0007 : 0x0008;
            }
            break;
        case 0x4F:
            // On other cards AX keeps its value, so a caller looking for the VESA success code
            // 004Fh does not find it.
            if (Card.card->bank == BankKind::Vesa) VesaBios(r);
            break;
        case 0x6F:
            VendorFunctions(r);
            break;
        default:
            break;
    }
}

std::string Hex(uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

}  // namespace

void ApplyCardMode(const CardMode& mode, bool clear) {
    bool text = mode.bits == 0;
    // The address is kept, not a copy, so the mode must outlive its use as the current one. Mode
    // and kind are set early because Columns, Rows and CharHeight read them further down.
    Card.mode = &mode;
    Card.modeNumber = mode.number;
    Card.kind = text ? FrameKind::Text : mode.bits == 4 ? FrameKind::Planar : FrameKind::Packed;
    ++VideoWindowEpoch;
    Card.pitch = mode.bytesPerLine;
    Card.page = 0;
    Card.displayStart = 0;
    ResetChipRegisters();
    // sequencer and graphics controller as the BIOS leaves them
    Vga.seq[0x02] = 0x0F;
    // Memory mode: 02h keeps odd/even addressing for text, 06h turns it off for planar modes, 0Eh
    // adds chain-4 for packed ones.
    Vga.seq[0x04] = text ? 0x02 : mode.bits == 4 ? 0x06 : 0x0E;
    for (int i = 0; i <= 8; ++i) Vga.gc[i] = 0;
    Vga.gc[0x05] = text ? 0x10 : mode.bits == 4 ? 0x00 : 0x40;
    // Selects the CPU window: 0Ah is B0000h, 0Eh is B8000h, 05h is graphics at A0000h, matching
    // the windows in video_memory.cpp.
    Vga.gc[0x06] = text ? (mode.number == 7 ? 0x0A : 0x0E) : 0x05;
    Vga.gc[0x07] = 0x0F;
    Vga.gc[0x08] = 0xFF;
    // The registers above were stored directly, so the fields derived from them have to be
    // recomputed here.
    UpdateGraphicsDerived();
    // Bit 0 places the CRT controller: clear in 66h for port 3B4h in mode 7, set in the others for
    // 3D4h, in agreement with BdaCrtcPort below.
    Vga.misc = text ? (mode.number == 7 ? 0x66 : 0x67) : (mode.height >= 480 ? 0xC3 : 0x43);
    UpdateBanks();
    // CRT controller: cursor, start, line offset
    uint16_t shape = text ? (mode.number == 7 ? 0x0B0C : 0x0607) : 0x0000;
    Vga.crtc[0x0C] = Vga.crtc[0x0D] = Vga.crtc[0x0E] = Vga.crtc[0x0F] = 0;
    SetCrtcPitch(mode.bytesPerLine);
    LoadDefaultAttributes(mode);
    LoadDefaultDac(mode.bits >= 8);
    Vga.pelMask = 0xFF;
    if (clear) {
        Host.screenCleared();
        if (text) {
            uint8_t* m = VideoMemory();
            // The first 32 KiB are the eight text pages: they get spaces in attribute 07h, and the
            // rest becomes zero.
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                m[i] = ' ';
                m[i + 1] = 0x07;
            }
            std::memset(m + 0x8000, 0, VideoMemorySize - 0x8000);
        } else {
            std::memset(VideoMemory(), 0, VideoMemorySize);
        }
    }
    // BIOS data area
    WriteByte(Bda(BiosVideoMode), ModeByte(mode.number));
    WriteWord(Bda(BdaColumns), Columns());
    WriteWord(Bda(BdaPageSize), text ? TextPageSize : 0);
    WriteWord(Bda(BdaPageStart), 0);
    for (int p = 0; p < 8; ++p) WriteWord(Bda(BdaCursor + 2 * p), 0);
    SetCursorShape(shape);
    WriteByte(Bda(BdaPage), 0);
    WriteWord(Bda(BdaCrtcPort), mode.number == 7 ? 0x3B4 : 0x3D4);
    WriteByte(Bda(BdaRows), static_cast<uint8_t>(Rows() - 1));
    WriteWord(Bda(BdaCharHeight), CharHeight());
}

void SetCardMode(const CardMode& mode, bool clear) {
    if (mode.bits != 0) Host.displayNeeded();  // a picture is coming: the window opens
    ApplyCardMode(mode, clear);
    TraceEvent("mode " + Hex(mode.number));
}

void ResetCard(const EmulatedCard& card) {
    // Everything from the previous card is dropped. Card.card must be set before the calls below,
    // because the ROM image and the mode lookup depend on the current card.
    Card = CardState{};
    Card.card = &card;
    Vga = VgaRegisters{};
    BuildVideoRom();
    // Every card must list BIOS mode 3, as the result is used without a test. ApplyCardMode keeps
    // this reset out of the trace.
    ApplyCardMode(*FindCardMode(0x03, ModeCall::Bios), true);
}

void InstallVideoBios() {
    InstallSequencerPorts();
    InstallGraphicsPorts();
    InstallCrtcPorts();
    InstallAttributePorts();
    InstallDacPorts();
    InstallChipPorts();
    SetInterruptVector(0x10, VideoInterrupt);
    // A card selected before this call is kept; the default applies only when none is.
    if (Card.card == nullptr) ResetCard(*FindEmulatedCard("vesa"));
}
