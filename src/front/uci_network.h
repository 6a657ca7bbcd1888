// The network options of the UCI mode: "Use NNUE" chooses the evaluation of the playing search,
// "EvalFile" the network it evaluates with.
#pragma once

namespace uci_mode {

// "Use NNUE": the playing search evaluates with the network, or with the hand-made evaluation.
void network_choice_changed();
// "EvalFile": the named network file, or the built-in network for "<default>" or nothing; a file
// refused is named in one info string and the network in use stays.
void eval_file_changed();
// The built-in network in use again, and the worker evaluating as "Use NNUE" says.
void restore_network_options();

}  // namespace uci_mode
