// The option values as the process starts (the option table resets them to the same defaults).
#include "front/uci_settings.h"

#include "play/network_store.h"

namespace uci_mode {

int multipv_lines = 1;
int search_threads = 1;
int ponder_option = 0;
int own_book = 1;
int skill_level = play::FULL_STRENGTH_LEVEL;
int limit_strength = 0;
int uci_elo = play::WEAKEST_ELO;
int analyse_mode = 0;
int search_index = 0;
int move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
int use_network = 1;
std::string eval_file = play::DEFAULT_NETWORK_NAME;

}  // namespace uci_mode
