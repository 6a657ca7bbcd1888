// Announcement of a game result after a move in play: mate, stalemate, repetition, fifty moves.
#pragma once

// Prints the result line when the game has ended; changes nothing.
void report_result();
