#!/usr/bin/env python3
"""Tunes every campaign level to its designed win rate.

For each level of levels/campaign/campaign.json that has a "target" (below
97 %: a level meant to be won nearly always only gets its stars), runs
`match3-sim tune LEVEL --target T --stars --write` with the knob that moves its
win rate most finely (a timed level's seconds; a score level's score goals; a
collection level's counts, or its moves when the counts are too small to
step; a timed level keeps its clock and moves its goals), then writes each
level's goal line in campaign.json anew from the values the level file now
holds (after each level, so that an interrupted run keeps what it did).

  scripts/tune-campaign.py [--sim PATH] [--only 3,5-7] [--jobs J] [--plays N] [--levels DIR] [--lines]

--lines only writes the goal lines anew (of every level, targets or not).

--levels tunes a copy of the levels folder instead of the checkout's.
Afterwards run `match3-sim campaign --check-curve` and scripts/campaign-report.py.
"""
import argparse
import json
import os
import re
import subprocess
import sys

EASY = 0.97  # Targets from here up are not tuned.
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))


def numbers(only):
    out = set()
    for part in only.split(','):
        a, _, b = part.partition('-')
        out.update(range(int(a), int(b or a) + 1))
    return out


def goal_values(path):
    """The goal component's values and the collection counts, as the level file sets them."""
    with open(path) as f:
        text = f.read()
    kind = re.search(r'"type": "(LevelGoal\w+)"', text).group(1)
    field = lambda key: [int(v) for v in re.findall(r'"%s"\s*:\s*(-?\d+)' % key, text)]
    goals = re.search(r'"scoreGoals"\s*:\s*\[([^\]]*)\]', text)
    return {'kind': kind, 'moves': field('movesLeft'), 'time': field('timeLeft'), 'collect': field('numberToCollect'),
            'score': [int(v) for v in goals.group(1).split(',')] if goals else [],
            'timer': '"levelCounter": "Timer"' in text,
            'broken': re.search(r'"collects"\s*:\s*"(BreakableTiles|Cages)"', text) is not None}


def knob(values):
    # A timed level keeps its clock (a level of twenty seconds is over before
    # it has begun) and moves its goals. Goals of tiles or cages are held by
    # the board (a count above its tiles is cut down to them), so such a level
    # moves its limit.
    if values['kind'] == 'LevelGoalCollected':
        if values['collect'] and min(values['collect']) >= 8 and not values['broken']:
            return 'goals'
        return 'time' if values['timer'] else 'moves'
    return 'goals'


def goal_line(line, values):
    """The line with the level's numbers: collection counts, then the limit."""
    limit = (values['time'] or [60])[0] if values['kind'] == 'LevelGoalTimed' or values['timer'] else values['moves'][0]
    if values['kind'] != 'LevelGoalCollected':
        unit = 'seconds' if values['kind'] == 'LevelGoalTimed' else 'moves'
        return 'Score %d points in %d %s' % (values['score'][0], limit, unit)
    # The last number is the limit, a number before " points" the first score
    # goal, one after "the" what the board holds ("10 of the 16 tiles", "the
    # 4 tiles": a goal of every one has no count in the file);
    # the others are the last goals' counts ("Bring a coin down and collect 12
    # blue pieces": the second goal's 12).
    counts = list(values['collect'])
    parts = re.split(r'(\d+)', line)
    nums = [i for i in range(1, len(parts), 2)]
    if not nums:
        return line
    parts[nums[-1]] = str(limit)
    slots = []
    for i in nums[:-1]:
        if parts[i + 1].startswith(' points'):
            parts[i] = str(values['score'][0]) if values['score'] else parts[i]
        elif not parts[i - 1].endswith('the '):
            slots.append(i)
    for i, count in zip(reversed(slots), reversed(counts)):
        parts[i] = str(count)
    return ''.join(parts)


def rewrite(text, level, values, number):
    """The list's text with the level's goal line made from its values."""
    new = goal_line(level.get('goal', ''), values)
    if new == level.get('goal'):
        return text
    text = text.replace('"goal": %s' % json.dumps(level['goal']), '"goal": %s' % json.dumps(new), 1)
    level['goal'] = new
    print('tune-campaign: level %d: goal line "%s"' % (number, new))
    return text


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    p.add_argument('--sim', default=os.path.join(ROOT, 'build/release/tools/sim/match3-sim'))
    p.add_argument('--only')
    p.add_argument('--jobs', type=int, default=8)
    p.add_argument('--plays', type=int, default=2401)
    p.add_argument('--levels', default=os.path.join(ROOT, 'levels'))
    p.add_argument('--lines', action='store_true')
    a = p.parse_args()
    if not os.access(a.sim, os.X_OK):
        sys.exit('tune-campaign: no simulator at %s (build the release preset, or give --sim)' % a.sim)
    listing = os.path.join(a.levels, 'campaign/campaign.json')
    with open(listing) as f:
        text = f.read()
    campaign = json.loads(text)
    chosen = numbers(a.only) if a.only else None
    for i, level in enumerate(campaign['levels'], 1):
        if (chosen and i not in chosen) or ('target' not in level and not a.lines):
            continue
        path = os.path.join(a.levels, level['file'])
        if a.lines:
            text = rewrite(text, level, goal_values(path), i)
            continue
        k = knob(goal_values(path))
        # A level meant to be won nearly always keeps its limits (the first
        # levels teach); only its stars are set.
        tune = ['--target', str(level['target']), '--knob', k] if level['target'] < EASY else []
        print('tune-campaign: level %d (%s), target %.0f %%, %s' % (
            i, level['file'], 100 * level['target'], 'knob ' + k if tune else 'stars only'), flush=True)
        run = subprocess.run([a.sim, 'tune', path, '--levels', a.levels, *tune, '--stars', '--write', '--jobs',
                              str(a.jobs), '--plays', str(a.plays)])
        if run.returncode != 0:
            sys.exit('tune-campaign: level %d: match3-sim tune failed (exit %d)' % (i, run.returncode))
        text = rewrite(text, level, goal_values(path), i)
        with open(listing, 'w') as f:
            f.write(text)
    with open(listing, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
