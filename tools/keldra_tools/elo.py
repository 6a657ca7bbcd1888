"""Match statistics from wins, losses and draws: score, Elo difference, error bar, LOS, SPRT.

The Elo difference is the logistic one, -400 log10(1/s - 1) of the score s. Its error bar is the
95 % interval of the score under the trinomial model (each game an independent win, draw or loss,
the variance taken from the observed frequencies) carried over to Elo and given as half its width.
Games played in colour-swapped pairs are in truth a little less noisy than this says, so the bar
errs on the wide side. The SPRT is the generalised one on the same model: the log-likelihood ratio
of the most likely win/draw/loss frequencies whose expected score is s1 = score_of_elo(elo1)
against those whose expected score is s0 = score_of_elo(elo0), the frequencies fitted to the
observed ones (each count given a trace more, so that a result not seen yet keeps a chance).
"""

import math

Z_95 = 1.959964  # two-sided 95 % quantile of the normal distribution
ELO_SCALE = 400.0
DEFAULT_ALPHA = 0.05
DEFAULT_BETA = 0.05
OUTCOME_POINTS = (1.0, 0.5, 0.0)  # a win, a draw, a loss
COUNT_TRACE = 1e-3  # added to each result count before the frequencies are fitted
FIT_STEPS = 100  # bisection steps of the fit, far below double precision at the end


def score(wins, losses, draws):
    """The share of the points, None without games."""
    games = wins + losses + draws
    return (wins + draws / 2) / games if games else None


def elo_of_score(share):
    """The logistic Elo difference of a score; +-inf at a score of 1 or 0."""
    if share >= 1:
        return math.inf
    if share <= 0:
        return -math.inf
    return -ELO_SCALE * math.log10(1 / share - 1)


def score_of_elo(elo):
    """The expected score at a logistic Elo difference."""
    return 1 / (1 + 10 ** (-elo / ELO_SCALE))


def score_variance(wins, losses, draws):
    """The variance of one game's points, from the observed win, draw and loss frequencies."""
    games = wins + losses + draws
    share = score(wins, losses, draws)
    return (wins * (1 - share) ** 2 + draws * (0.5 - share) ** 2 + losses * share ** 2) / games


def elo_with_error(wins, losses, draws):
    """(Elo difference, half width of its 95 % interval: inf when it reaches a score of 0 or 1)."""
    games = wins + losses + draws
    if not games:
        return None, None
    share = score(wins, losses, draws)
    margin = Z_95 * math.sqrt(score_variance(wins, losses, draws) / games)
    low, high = share - margin, share + margin
    if low <= 0 or high >= 1:
        return elo_of_score(share), math.inf
    return elo_of_score(share), (elo_of_score(high) - elo_of_score(low)) / 2


def likelihood_of_superiority(wins, losses):
    """The chance that the first player is the stronger, from wins and losses (draws tell nothing)."""
    if wins + losses == 0:
        return 0.5
    return 0.5 * (1 + math.erf((wins - losses) / math.sqrt(2 * (wins + losses))))


def sprt_bounds(alpha=DEFAULT_ALPHA, beta=DEFAULT_BETA):
    """(lower, upper) log-likelihood ratio bounds: below lower H0 is accepted, above upper H1."""
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


def fitted_frequencies(counts, expected):
    """The win/draw/loss frequencies of most likelihood for the counts whose expected score is `expected`."""
    total = sum(counts) + len(counts) * COUNT_TRACE
    observed = [(n + COUNT_TRACE) / total for n in counts]
    offsets = [points - expected for points in OUTCOME_POINTS]
    # The frequencies observed[i] / (1 + l * offsets[i]) sum to 1 and have the expected score for
    # the one l that zeroes their mean offset, a decreasing function of l on the range kept positive.
    low, high = -1 / max(offsets), -1 / min(offsets)
    for _ in range(FIT_STEPS):
        mid = (low + high) / 2
        if sum(p * x / (1 + mid * x) for p, x in zip(observed, offsets)) > 0:
            low = mid
        else:
            high = mid
    return [p / (1 + low * x) for p, x in zip(observed, offsets)]


def sprt_llr(wins, losses, draws, elo0, elo1):
    """The log-likelihood ratio of H1 (Elo difference elo1) against H0 (elo0)."""
    counts = (wins, draws, losses)
    h0 = fitted_frequencies(counts, score_of_elo(elo0))
    h1 = fitted_frequencies(counts, score_of_elo(elo1))
    return sum(n * math.log(p1 / p0) for n, p0, p1 in zip(counts, h0, h1) if n)


def sprt_verdict(llr, bounds):
    """The verdict of a ratio between its bounds: H0 accepted, H1 accepted or undecided."""
    lower, upper = bounds
    if llr <= lower:
        return "H0 accepted"
    if llr >= upper:
        return "H1 accepted"
    return "undecided"
