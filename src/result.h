// Game result detection: mate, stalemate, repetition and the fifty-move rule.
#pragma once

int count_repetitions();
void report_result();
