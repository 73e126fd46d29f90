#pragma once
// The level file "level_<id>.json": the indented JSON text of a LevelConfig, written byte for byte in one
// layout, and read back strictly (docs/formats.md, "Level files").
//
// Writing: UTF-8 without byte-order mark, LF between lines and none at the end; every member and element on
// a line of its own, two spaces a level; keys exactly the records' fields in their order, every field
// written, each list entry with the fields of its actual kind. The same level gives the same bytes every
// time.
//
// Reading starts from LevelConfig() and fills what the file holds; keys it does not know are ignored, missing
// keys keep their defaults. null reads as: an empty list or map, a new record (a cell's platform: none),
// none for texts and goal tags, the default for numbers, booleans and coords. A member of the wrong kind, an
// integer beyond 32 bits, a fraction where an integer belongs or a list entry that is null fails the whole
// read with LevelFileError "level <id>: <JSON pointer>: expected <kind>", and so do a level type other than
// 0, 1 and 2 and a board larger than kMaxBoardSize (the file is shown as broken rather than half read).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Errors.h"
#include "leveleditor/data/LevelConfig.h"

namespace LevelEditor {

// A level file that parses as JSON but does not hold a level the editor can take.
class LevelFileError : public engine::FormatError {
public:
    using engine::FormatError::FormatError;
};

class LevelJsonFile {
public:
    // The widest and tallest board a level file may give (larger than any slider of the editor): the board
    // makes a view per cell.
    static constexpr int kMaxBoardSize = 100;

    // "level_<id>.json".
    static std::string FileName(int32_t levelId);

    // The text of the level file. engine::ArgumentError for a chargeCoe that is NaN or infinite, which
    // neither JSON nor the Lua twin can hold.
    static std::string Write(const LevelConfig& level);

    // The level file's text of the one float field, chargeCoe: the shortest digits that read back to the same
    // 32-bit float, always with a decimal point; positional when the decimal exponent of the first digit is
    // from -4 to 14, otherwise d.ddd, "E", a sign and at least two exponent digits (1.0, 0.5, 123456790.0,
    // 1.0E+20, 1.0E-05, -0.0). engine::ArgumentError for NaN and infinities.
    static std::string FloatText(float value);

    // The level a level file's text holds; null when the text is JSON whose root is not an object. Text that
    // is not JSON throws the parser's engine::FormatError (line, column, byte); a level it cannot take throws
    // LevelFileError. `levelId` is the id the level was asked for, named in the messages.
    static std::shared_ptr<LevelConfig> Read(std::string_view text, int32_t levelId);
};

}  // namespace LevelEditor
