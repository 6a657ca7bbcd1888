"""The session fuzzer's parts: the input model (what the engine's reader makes of the bytes), the
session generator (random inputs, books and steps), the oracle (what counts as a finding), the
engine run, and the cutting down and saving of findings."""
