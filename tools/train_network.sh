#!/usr/bin/env bash
# The network's rounds (make train): for each round R from FIRST to LAST, self-play data at NODES
# nodes a move (round 1 with the hand-made evaluation, later rounds with the network of the round
# before) in SHARDS shards of GAMES games on JOBS processes, packed; then a network trained with JOBS
# threads for EPOCHS epochs on the data of every round so far and the packed files of EXTRA_DATA;
# then a match of MATCH_GAMES games (10+0.1, colour-swapped pairs from the gothic suite, 4 at once)
# against the network before (round 1: against the hand-made evaluation). Everything goes to
# WORK/round-R/ (data, packed data, checkpoint, network, match); every step keeps what an earlier
# run finished, so a broken run resumes where it stopped. The settings come from the environment:
#   TRAIN_WORK TRAIN_FIRST_ROUND TRAIN_ROUNDS TRAIN_JOBS TRAIN_SHARDS TRAIN_GAMES TRAIN_NODES TRAIN_SEED
#   TRAIN_EPOCHS TRAIN_EXTRA_DATA TRAIN_MATCH_GAMES
set -euo pipefail
cd "$(dirname "$0")/.."
work=${TRAIN_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/keldra/network}
first=${TRAIN_FIRST_ROUND:-1}
last=${TRAIN_ROUNDS:-1}
jobs=${TRAIN_JOBS:-5}
shards=${TRAIN_SHARDS:-100}
games=${TRAIN_GAMES:-500}
nodes=${TRAIN_NODES:-5000}
seed=${TRAIN_SEED:-1}
epochs=${TRAIN_EPOCHS:-8}
extra=${TRAIN_EXTRA_DATA:-}
match_games=${TRAIN_MATCH_GAMES:-400}
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)

for round in $(seq "$first" "$last"); do
  dir=$work/round-$round
  before=$work/round-$((round - 1))/network.knet
  mkdir -p "$dir"
  round_seed=$((seed + round - 1))
  evaluation=(--eval network --network "$before")
  [ "$round" -eq 1 ] && evaluation=(--eval learned)
  if [ ! -f "$dir/data.pos" ]; then
    python3 tools/tune_data.py --jobs "$jobs" --shards "$shards" --games "$games" --nodes "$nodes" \
      --seed "$round_seed" "${evaluation[@]}" --work "$dir/shards" --out "$dir/data.txt"
    build/keldra-pack --source "round $round: keldra-datagen seed $round_seed, $shards shards of $games games, $nodes nodes, ${evaluation[*]}, commit $commit" \
      --out "$dir/data.pos.part" "$dir/data.txt"
    mv "$dir/data.pos.part" "$dir/data.pos"
    rm -f "$dir/data.txt"
  fi
  data=()
  for r in $(seq 1 "$round"); do data+=("$work/round-$r/data.pos"); done
  # shellcheck disable=SC2206
  data+=($extra)
  if [ ! -f "$dir/network.knet" ]; then
    build/keldra-train --threads "$jobs" --epochs "$epochs" --seed "$round_seed" --checkpoint "$dir/train.ckpt" \
      --note "round $round, commit $commit" --out "$dir/network.knet.part" "${data[@]}" | tee "$dir/train.log"
    mv "$dir/network.knet.part" "$dir/network.knet"
  fi
  opponent=(--option-b "Use NNUE=false" --name-b hand-made)
  [ "$round" -gt 1 ] && opponent=(--option-b "EvalFile=$before" --name-b "round-$((round - 1))")
  cutechess=$(bash tools/cutechess_cli.sh)
  CUTECHESS_CLI=$cutechess python3 tools/engine_match.py play build/keldra build/keldra \
    --option-a "EvalFile=$dir/network.knet" --name-a "round-$round" "${opponent[@]}" \
    --tc 10+0.1 --games "$match_games" --concurrency 4 --pgn "$dir/match.pgn" | tee "$dir/match.txt"
done
