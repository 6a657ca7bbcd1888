// The UCI mode's options as one table (front/uci_options.h describes a row): the handshake's option
// lines, "setoption", the "help" listing of the options and the reset to the defaults read it.
#pragma once

namespace uci_mode {

// The "option name ..." line of every option, in the order of the table.
void announce_options();
// "setoption name <name> [value <value>]": the value checked against the option's row; a value it
// does not take is refused aloud and the old one kept.
void command_setoption(char** words, int count);
// Each option with its values, default and what it does, one line each.
void list_options();
// Every option at its default, without running the rows' actions.
void reset_option_values();

}  // namespace uci_mode
