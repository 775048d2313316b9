#!/usr/bin/env python3
"""Measures the campaign and writes its difficulty table and plot.

Runs `match3-sim campaign` over levels/campaign/campaign.json (2,401 games per
level and bot unless told otherwise), then rewrites the table between the
markers in levels/campaign/README.md and draws levels/campaign/winrates.svg.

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


def measure(sim, plays, jobs):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'campaign.json')
        run = subprocess.run([sim, 'campaign', 'levels/campaign/campaign.json', '--plays', str(plays), '--jobs',
                              str(jobs), '--json', out], cwd=ROOT)
        if run.returncode != 0:
            sys.exit('campaign-report: match3-sim campaign failed (exit %d); nothing written' % run.returncode)
        with open(out) as f:
            return json.load(f)


def pct(v):
    return '%.1f' % (100 * v)


def left(bot, level):
    v = bot.get('meanLeftWhenWon')
    if v is None:
        return '-'
    return '%.1f %s' % (v, 's' if level['counter'] == 'time' else 'moves')


KIND = {'scored': 'score', 'timed': 'score in time', 'collected': 'collect'}


def table(data):
    rows = ['| # | Level | Goal | Kind | Board | Limit | Random bot wins (95 %) | stars | left | '
            'Greedy bot wins (95 %) | stars | left |',
            '|---:|---|---|---|---|---|---|---:|---|---|---:|---|']
    for l in data['levels']:
        r, g = l['random'], l['greedy']
        limit = '%d %s' % (l['limit'], 's' if l['counter'] == 'time' else 'moves')
        rows.append('| %d | %s | %s | %s | %d x %d | %s | %s %% (%s to %s) | %.2f | %s | %s %% (%s to %s) | %.2f | %s |' % (
            l['number'], l['name'], l['goalLine'], KIND[l['kind']], l['width'], l['height'], limit,
            pct(r['winRate']), pct(r['winRate95'][0]), pct(r['winRate95'][1]), r['meanStars'], left(r, l),
            pct(g['winRate']), pct(g['winRate95'][0]), pct(g['winRate95'][1]), g['meanStars'], left(g, l)))
    lines = ['%d games per level and bot (seeds %d to %d), the bot thinking %g s before each swap.' % (
        data['plays'], data['seed'], data['seed'] + data['plays'] - 1, data['think']), '', *rows, '']
    if data['curveMisses']:
        lines.append('Where the measured campaign misses the designed curve:')
        lines.append('')
        lines += ['- ' + m for m in data['curveMisses']]
    else:
        lines.append('Every level is where the designed curve wants it.')
    return '\n'.join(lines)


def svg(data):
    levels = data['levels']
    n = len(levels)
    W, H, left_, right_, top, bottom = 760, 420, 60, 20, 62, 50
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
    for l in levels:
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (x(l['number']), H - bottom + 16, l['number']))
    out.append('<text x="%.1f" y="%d" text-anchor="middle">level</text>' % (left_ + pw / 2, H - 12))
    # The designed curve: where each part of the campaign should be.
    guide = 'stroke="#888" stroke-dasharray="5,4" stroke-width="1.5"'
    if n >= 3:
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" %s/>' % (x(0.5), y(0.8), x(3.5), y(0.8), guide))
        out.append('<text x="%.1f" y="%.1f" fill="#666">random &#8805; 80 %%</text>' % (x(0.6), y(0.8) + 14))
    if n >= 5:
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" %s/>' % (x(n - 4.5), y(0.6), x(n + 0.5), y(0.6), guide))
        out.append('<text x="%.1f" y="%.1f" fill="#666" text-anchor="end">greedy &#8804; 60 %%</text>'
                   % (x(n + 0.4), y(0.6) - 6))
    out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" %s/>' % (x(0.5), y(0.05), x(n + 0.5), y(0.05), guide))
    out.append('<text x="%.1f" y="%.1f" fill="#666">greedy &#8805; 5 %%</text>' % (x(0.6), y(0.05) - 6))
    for bot, colour in (('random', '#d95f02'), ('greedy', '#1b6ac9')):
        pts = [(x(l['number']), l[bot]) for l in levels]
        band = ' '.join('%.1f,%.1f' % (px, y(b['winRate95'][1])) for px, b in pts) + ' ' + \
               ' '.join('%.1f,%.1f' % (px, y(b['winRate95'][0])) for px, b in reversed(pts))
        out.append('<polygon points="%s" fill="%s" fill-opacity="0.18" stroke="none"/>' % (band, colour))
        out.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>' % (
            ' '.join('%.1f,%.1f' % (px, y(b['winRate'])) for px, b in pts), colour))
        for px, b in pts:
            out.append('<circle cx="%.1f" cy="%.1f" r="3.5" fill="%s"/>' % (px, y(b['winRate']), colour))
    for k, (label, colour) in enumerate((('random bot', '#d95f02'), ('greedy bot', '#1b6ac9'))):
        lx, yy = left_ + 150 * k, 42
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>' % (lx, yy, lx + 24, yy, colour))
        out.append('<text x="%d" y="%d">%s</text>' % (lx + 30, yy + 4, label))
    out.append('<text x="%d" y="46" fill="#666">shaded: 95 %% interval</text>' % (left_ + 300))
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
        if any('random' not in l or 'greedy' not in l for l in data['levels']):
            sys.exit('campaign-report: %s: the table needs both bots; measure with --policy both' % a.from_json)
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
