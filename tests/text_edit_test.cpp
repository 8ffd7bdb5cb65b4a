/*
 * Tests the text field's editing rules on a std::string and a TextEditState whose cursor and
 * anchor are byte offsets, with the selection between them. type_text inserts under a character
 * limit, run_edit_command applies one key command, and clamp_edit_state snaps both offsets onto
 * character starts within the text.
 */
#include "ui/text_edit.h"

#include <gtest/gtest.h>

namespace {
TextEditState at(std::size_t cursor, std::size_t anchor) {
    TextEditState s;
    s.cursor = cursor;
    s.anchor = anchor;
    return s;
}
}  // namespace

TEST(TextEdit, TypingStopsAtTheLimitAndReplacesTheSelection) {
    std::string text = "Verse";
    TextEditState s = at(5, 5);
    type_text(text, s, " 12345678", 10);
    EXPECT_EQ(text, "Verse 1234");  // the characters past ten are not inserted
    EXPECT_EQ(s.cursor, 10u);
    // Once the limit is reached, further typing leaves the text unchanged.
    type_text(text, s, "x", 10);
    EXPECT_EQ(text, "Verse 1234");

    select_all(text, s);
    type_text(text, s, "Groove", 10);
    EXPECT_EQ(text, "Groove");
    EXPECT_FALSE(s.has_selection());
    // With the whole text selected, a full-length text still replaces it.
    select_all(text, s);
    type_text(text, s, "ABCDEFGHIJ", 10);
    EXPECT_EQ(text, "ABCDEFGHIJ");
}

TEST(TextEdit, TheLimitCountsCharactersNotBytes) {
    std::string text;
    TextEditState s;
    // Three two-byte characters with a limit of 2 keep only the first four bytes.
    type_text(text, s, "\xc3\xa9\xc3\xa9\xc3\xa9", 2);  // "ééé"
    EXPECT_EQ(text, "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(character_count(text), 2u);
}

TEST(TextEdit, ControlCharactersAreNotTyped) {
    std::string text;
    TextEditState s;
    // Tab, newline and DEL are dropped, and the letters around them stay.
    type_text(text, s,
              "a\tb\nc\x7f"
              "d",
              40);
    EXPECT_EQ(text, "abcd");
}

TEST(TextEdit, BackspaceAndDeleteTakeWholeCharacters) {
    std::string text = "a\xc3\xa9z";  // "aéz"
    TextEditState s = at(3, 3);       // after "é"
    // Byte 3 lies after the two-byte character, so Backspace removes both bytes and the cursor
    // moves to 1.
    EXPECT_TRUE(run_edit_command(text, s, EditCommand::Backspace, false));
    EXPECT_EQ(text, "az");
    EXPECT_EQ(s.cursor, 1u);
    EXPECT_TRUE(run_edit_command(text, s, EditCommand::Delete, false));
    EXPECT_EQ(text, "a");
    // Delete at the end and Backspace at the start change nothing and return false.
    EXPECT_FALSE(run_edit_command(text, s, EditCommand::Delete, false));
    s = at(0, 0);
    EXPECT_FALSE(run_edit_command(text, s, EditCommand::Backspace, false));
}

TEST(TextEdit, ShiftExtendsAndAPlainMoveCollapsesTheSelection) {
    std::string text = "one two three";
    TextEditState s = at(0, 0);
    // WordRight moves past "one " to byte 4, and the anchor stays at 0.
    run_edit_command(text, s, EditCommand::WordRight, true);
    EXPECT_EQ(s.selection_start(), 0u);
    EXPECT_EQ(s.selection_end(), 4u);
    run_edit_command(text, s, EditCommand::Left, false);  // collapses to the start
    EXPECT_EQ(s.cursor, 0u);
    EXPECT_FALSE(s.has_selection());
    run_edit_command(text, s, EditCommand::End, false);
    run_edit_command(text, s, EditCommand::WordLeft, true);
    // From the end (13), WordLeft stops at the start of "three" (8), and the anchor stays at 13.
    EXPECT_EQ(s.cursor, 8u);
    EXPECT_EQ(s.anchor, 13u);
    run_edit_command(text, s, EditCommand::Backspace, false);  // removes the selection
    EXPECT_EQ(text, "one two ");
}

TEST(TextEdit, APositionInsideACharacterMovesToItsStart) {
    std::string text = "\xc3\xa9";
    // Cursor 1 lies inside the two-byte character and moves to 0; anchor 9 is past the end and is
    // clamped to the length, 2.
    TextEditState s = at(1, 9);
    clamp_edit_state(text, s);
    EXPECT_EQ(s.cursor, 0u);
    EXPECT_EQ(s.anchor, 2u);
}
