/*
 * Rewrites two-character colour codes as rich-text tags. ConvertText first asks HasCode whether
 * the text holds a code at all, then runs one ReplaceAll pass for each table entry.
 */
#include "framework/sdk/ui/FormatConvert.h"

#include <array>
#include <utility>

namespace KVPublic::UI {
namespace {

// Must list the second character of every entry in kCodes; a text whose only code is missing here
// is returned unconverted.
constexpr std::string_view kCodeLetters = "rnABDGHKOPRWY";

// In the order they are replaced.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kCodes{{
    {"#r", "\n"},
    {"#n", "</color>"},
    {"#A", "<color=#C8C8C8>"},
    {"#B", "<color=Blue>"},
    {"#D", "<color=#008000>"},
    {"#G", "<color=Green>"},
    {"#H", "<color=#008080>"},
    {"#K", "<color=Black>"},
    {"#O", "<color=Orange>"},
    {"#P", "<color=#FF00FF>"},
    {"#R", "<color=Red>"},
    {"#W", "<color=White>"},
    {"#Y", "<color=Yellow>"},
}};

// The search resumes behind the inserted text, so a replacement is not scanned again in the same
// pass.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool HasCode(std::string_view text) {
    for (size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1))
        if (at + 1 < text.size() && kCodeLetters.find(text[at + 1]) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::string FormatConvert::ConvertText(std::string_view strText) {
    std::string text(strText);
    if (!HasCode(text)) return text;
    // Inserted colour values begin with #C, #0 or #F, none of them a code, so later passes leave
    // earlier tags whole.
    for (auto [code, replacement] : kCodes)
        ReplaceAll(text, code, replacement);
    return text;
}

}  // namespace KVPublic::UI
