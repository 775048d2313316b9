#!/usr/bin/env python3
"""Measures the campaign and writes its difficulty table and plot.

Runs `match3-sim campaign` over levels/campaign/campaign.json with the random,
greedy and search bots (2,401 games per level and bot unless told otherwise),
then rewrites the table between the markers in levels/campaign/README.md and
draws levels/campaign/winrates.svg: the three bots' win rates with their 95 %
intervals, each level's designed target, and the chapters.

  scripts/campaign-report.py [--sim PATH] [--plays N] [--jobs J] [--from-json FILE]

--from-json takes the figures of an earlier run (match3-sim campaign --json)
instead of playing.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
README = os.path.join(ROOT, 'levels/campaign/README.md')
SVG = os.path.join(ROOT, 'levels/campaign/winrates.svg')
BEGIN, END = '<!-- table: written by scripts/campaign-report.py -->', '<!-- end of table -->'
BOTS = (('search', 'Search bot', '#2a9d3f'), ('greedy', 'Greedy bot', '#1b6ac9'), ('random', 'Random bot', '#d95f02'))


def measure(sim, plays, jobs):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'campaign.json')
        run = subprocess.run([sim, 'campaign', 'levels/campaign/campaign.json', '--policy', 'all', '--plays', str(plays),
                              '--jobs', str(jobs), '--json', out], cwd=ROOT)
        if run.returncode != 0:
            sys.exit('campaign-report: match3-sim campaign failed (exit %d); nothing written' % run.returncode)
        with open(out) as f:
            return json.load(f)


def pct(v):
    return '%.1f' % (100 * v)


def unit(level):
    return 's' if level['counter'] == 'time' else 'moves'


def left(bot, level):
    v = bot.get('meanLeftWhenWon')
    return '-' if v is None else '%.1f %s' % (v, unit(level))


KIND = {'scored': 'score', 'timed': 'score in time', 'collected': 'collect'}


def table(data):
    head = '| # | Level | Goal | Kind | Board | Limit | Target |'
    rule = '|---:|---|---|---|---|---|---:|'
    for _, name, _ in BOTS:
        head += ' %s wins (95 %%) | stars | left |' % name
        rule += '---|---:|---|'
        if name.startswith('Search'):
            head += ' best 5 % |'
            rule += '---|'
    rows = [head, rule]
    chapters = data.get('chapters') or []
    for l in data['levels']:
        limit = '%d %s' % (l['limit'], unit(l))
        target = pct(l['target']) + ' %' if 'target' in l else '-'
        row = '| %d | %s | %s | %s | %d x %d | %s | %s |' % (
            l['number'], l['name'], l['goalLine'], KIND[l['kind']], l['width'], l['height'], limit, target)
        for bot, _, _ in BOTS:
            b = l[bot]
            row += ' %s %% (%s to %s) | %.2f | %s |' % (pct(b['winRate']), pct(b['winRate95'][0]), pct(b['winRate95'][1]),
                                                      b['meanStars'], left(b, l))
            if bot == 'search':
                row += ' %.1f %s |' % (b['bestFivePercentLeft'], unit(l))
        rows.append(row)
    horizon = data.get('horizon', 0)
    ahead = ' %d swaps ahead' % horizon if horizon else ' to the end of the game'
    lines = ['%d games per level and bot (seeds %d to %d), each bot thinking %g s before each swap; the search bot '
             'weighs the greedy bot\'s best %d swaps, playing each out %d times%s.' % (
                 data['plays'], data['seed'], data['seed'] + data['plays'] - 1, data['think'],
                 data.get('candidates', 5), data.get('rollouts', 4), ahead), '']
    if chapters:
        first = 1
        parts = []
        for c in chapters:
            parts.append('%s (levels %d to %d)' % (c['title'], first, first + c['levels'] - 1))
            first += c['levels']
        lines += ['Chapters: ' + '; '.join(parts) + '.', '']
    lines += rows
    timed = [l for l in data['levels'] if l.get('searchByThink')]
    if timed:
        lines += ['', 'Timed levels: the search bot\'s win rate by its thinking time before each swap.', '',
                  '| # | Level | ' + ' | '.join('%g s' % t['think'] for t in timed[0]['searchByThink']) + ' |',
                  '|---:|---|' + '---|' * len(timed[0]['searchByThink'])]
        for l in timed:
            lines.append('| %d | %s | %s |' % (l['number'], l['name'], ' | '.join(
                '%s %% (%s to %s)' % (pct(t['winRate']), pct(t['winRate95'][0]), pct(t['winRate95'][1]))
                for t in l['searchByThink'])))
    lines.append('')
    if data['curveMisses']:
        lines.append('Where the measured campaign misses the designed curve:')
        lines.append('')
        lines += ['- ' + m for m in data['curveMisses']]
    else:
        lines.append('Every level is where the designed curve wants it.')
    return '\n'.join(lines)


def svg(data):
    levels = data['levels']
    n = max(l['number'] for l in levels)
    W, H, left_, right_, top, bottom = 900, 440, 60, 20, 70, 50
    pw, ph = W - left_ - right_, H - top - bottom

    def x(i):  # level number from 1
        return left_ + (i - 0.5) * pw / n

    def y(v):
        return top + (1 - v) * ph

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="DejaVu Sans, sans-serif" font-size="12">' % (W, H, W, H),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="22" font-size="15" font-weight="bold">Campaign win rates, %d games per level and bot</text>'
           % (left_, data['plays'])]
    for v in (0, 0.2, 0.4, 0.6, 0.8, 1.0):
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>' % (left_, y(v), W - right_, y(v)))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%d %%</text>' % (left_ - 6, y(v) + 4, round(100 * v)))
    step = 1 if n <= 20 else 2
    for i in range(1, n + 1, step):
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (x(i), H - bottom + 16, i))
    out.append('<text x="%.1f" y="%d" text-anchor="middle">level</text>' % (left_ + pw / 2, H - 12))
    # Chapters: a line between them, the title above.
    first = 1
    for c in data.get('chapters') or []:
        last = first + c['levels'] - 1
        out.append('<text x="%.1f" y="%d" fill="#666" text-anchor="middle">%s</text>' % (
            (x(first) + x(last)) / 2, top - 6, c['title']))
        if last < n:
            out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#bbb"/>' % (x(last + 0.5), top, x(last + 0.5),
                                                                                 H - bottom))
        first = last + 1
    targets = [l for l in levels if 'target' in l]
    for bot, _, colour in reversed(BOTS):
        pts = [(x(l['number']), l[bot]) for l in levels if bot in l]
        if not pts:
            continue
        band = ' '.join('%.1f,%.1f' % (px, y(b['winRate95'][1])) for px, b in pts) + ' ' + \
               ' '.join('%.1f,%.1f' % (px, y(b['winRate95'][0])) for px, b in reversed(pts))
        out.append('<polygon points="%s" fill="%s" fill-opacity="0.18" stroke="none"/>' % (band, colour))
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>' % (
            ' '.join('%.1f,%.1f' % (px, y(b['winRate'])) for px, b in pts), colour))
        for px, b in pts:
            out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (px, y(b['winRate']), colour))
    # The designed curve, each level's target for the search bot, over the bands.
    if targets:
        out.append('<polyline points="%s" fill="none" stroke="#222" stroke-dasharray="5,4" stroke-width="1.5"/>' % (
            ' '.join('%.1f,%.1f' % (x(l['number']), y(l['target'])) for l in targets)))
    legend = [(name.lower(), colour, '') for _, name, colour in BOTS]
    if targets:
        legend.append(('target', '#222', ' stroke-dasharray="5,4"'))
    for k, (label, colour, dash) in enumerate(legend):
        lx, yy = left_ + 130 * k, 42
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"%s/>' % (
            lx, yy, lx + 24, yy, colour, dash))
        out.append('<text x="%d" y="%d">%s</text>' % (lx + 30, yy + 4, label))
    out.append('<text x="%d" y="46" fill="#666">shaded: 95 %% interval</text>' % (left_ + 130 * len(legend)))
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    p.add_argument('--sim', default=os.path.join(ROOT, 'build/release/tools/sim/match3-sim'))
    p.add_argument('--plays', type=int, default=2401)
    p.add_argument('--jobs', type=int, default=4)
    p.add_argument('--from-json')
    a = p.parse_args()
    if a.from_json:
        try:
            with open(a.from_json) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            sys.exit('campaign-report: %s: %s' % (a.from_json, e))
        if not isinstance(data, dict) or not all(k in data for k in ('levels', 'plays', 'seed', 'think', 'curveMisses')):
            sys.exit('campaign-report: %s: not the JSON of match3-sim campaign --json' % a.from_json)
        if any(bot not in l for l in data['levels'] for bot, _, _ in BOTS):
            sys.exit('campaign-report: %s: the table needs all three bots; measure with --policy all' % a.from_json)
    else:
        if not os.access(a.sim, os.X_OK):
            sys.exit('campaign-report: no simulator at %s (build the release preset, or give --sim)' % a.sim)
        data = measure(a.sim, a.plays, a.jobs)
    with open(README) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit('campaign-report: %s has no table markers' % README)
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(README, 'w') as f:
        f.write(head + BEGIN + '\n' + table(data) + '\n' + END + tail)
    with open(SVG, 'w') as f:
        f.write(svg(data))
    print('campaign-report: wrote %s and %s' % (os.path.relpath(README, ROOT), os.path.relpath(SVG, ROOT)))


if __name__ == '__main__':
    main()
