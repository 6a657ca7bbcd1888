// Position set-up from FEN text and FEN output.
#pragma once

constexpr const char* START_FEN = "rnbqckabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQCKABNR w KQkq -";

void setfen(const char* text);
void getfen();
void setup_start_position();
void set_side(int s);
void place_fen_piece(char letter, int x, int y);
