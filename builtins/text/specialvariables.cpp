#include "specialvariables.h"

// clang-format off
constexpr SpecialVariable kStatementNumberVariable = SpecialVariable("var_icnt").servesIn(InText | InInteger | InDouble).colour(1);
constexpr SpecialVariable kInputVariable = SpecialVariable("var_input").servesIn(InText).colour(3);
constexpr SpecialVariable kClipboardVariable = SpecialVariable("var_clipboard").servesIn(InText | InInteger | InDouble).colour(4);
constexpr SpecialVariable kMouseVariable = SpecialVariable("var_mouse").servesIn(InText).colour(5);
constexpr SpecialVariable kMouseXVariable = SpecialVariable("var_mousex").servesIn(InText | InInteger | InDouble).colour(6);
constexpr SpecialVariable kMouseYVariable = SpecialVariable("var_mousey").servesIn(InText | InInteger | InDouble).colour(7);
constexpr SpecialVariable kCsvResultVariable = SpecialVariable("var_csvresult").servesIn(InText).colour(2);
// clang-format on
