// The network options and what they change.
#include "front/uci_network.h"

#include "front/uci_output.h"
#include "front/uci_playing_searcher.h"
#include "front/uci_settings.h"
#include "play/evaluator.h"
#include "play/network_store.h"
#include "play/worker.h"

namespace uci_mode {

// The worker is handed the network evaluator or the learnt one.
void network_choice_changed() {
    playing_worker().evaluation = use_network ? &play::NETWORK_EVALUATION : &play::LEARNT_EVALUATION;
}

// The built-in network for no name or "<default>", else the file; a refusal leaves the network in use.
void eval_file_changed() {
    const bool built_in = eval_file.empty() || eval_file == play::DEFAULT_NETWORK_NAME;
    const char* reason = built_in ? play::use_default_network() : play::use_network_file(eval_file);
    if (reason != nullptr)
        send_info_string("EvalFile %s refused: %s; the network in use stays %s", eval_file.c_str(), reason,
                         play::network_origin().c_str());
}

// The built-in network, and the evaluation the option's value names.
void restore_network_options() {
    play::use_default_network();
    network_choice_changed();
}

}  // namespace uci_mode
