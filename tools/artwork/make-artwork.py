#!/usr/bin/env python3
"""Writes the application's artwork as SVG under resources/images (icons, bars) and
resources/images/flags (one flag per region of resources/region.plist).

The SVGs are committed; run this again after changing a drawing here:
    python3 tools/artwork/make-artwork.py
Flags are simple geometric renderings (stripes, crosses, discs, stars), not exact copies.
"""
import math
import os
import plistlib
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
IMAGES = os.path.join(ROOT, "resources", "images")
FLAGS = os.path.join(IMAGES, "flags")

# The application's palette (exact values of the colour table, as 8-bit hex).
WHITE = "#f7f5f2"        # whiteColor
RED = "#d34937"          # redColor
LIGHT = "#dbdbdb"        # lightTextColor
DARK = "#3c3c3c"         # darkTextColor
GOLDEN = "#96918b"       # goldenTextColor
DARK_GOLDEN = "#716565"  # darkGoldenTextColor
BACKGROUND = "#f5f3ed"   # backgroundColor, tablet
SEPARATOR = "#c5c1bb"    # seperatorColor
HIGHLIGHT = "#3cc8f0"    # toolBarButtonHightlightedColor
SWITCH_RED = "#c30303"   # the switches' on tint


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".svg"), "w") as f:
        f.write(text)


# --- bars and backgrounds -------------------------------------------------------------

def bar(width, height, top, bottom, line):
    return svg(width, height, f'''<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>
<rect width="{width}" height="{height}" fill="url(#g)"/>
<rect width="{width}" height="1" fill="{line}"/>''')


def highlight(width, height):
    return svg(width, height, f'''<rect x="3" y="3" width="{width - 6}" height="{height - 6}" rx="5" fill="{RED}" opacity="0.9"/>
<rect x="3" y="{height - 6}" width="{width - 6}" height="3" rx="1.5" fill="{SWITCH_RED}"/>''')


# --- icons (30 x 30, drawn as templates: dark strokes on clear) ------------------------

def icon(body, size=30):
    return svg(size, size, body)


STROKE = f'fill="none" stroke="{LIGHT}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"'

ICONS = {
    "more": f'<circle cx="7" cy="15" r="2.8" fill="{LIGHT}"/><circle cx="15" cy="15" r="2.8" fill="{LIGHT}"/><circle cx="23" cy="15" r="2.8" fill="{LIGHT}"/>',
    "now_playing": f'<path d="M8 6 L8 24 L24 15 Z" fill="{LIGHT}"/><path d="M25 9 Q28 15 25 21" {STROKE}/>',
    "tab_featured": f'<path d="M15 3 L18.5 11 L27 11.6 L20.5 17.2 L22.6 25.6 L15 21 L7.4 25.6 L9.5 17.2 L3 11.6 L11.5 11 Z" {STROKE}/>',
    "tab_categories": f'<rect x="4" y="4" width="9" height="9" rx="2" {STROKE}/><rect x="17" y="4" width="9" height="9" rx="2" {STROKE}/><rect x="4" y="17" width="9" height="9" rx="2" {STROKE}/><rect x="17" y="17" width="9" height="9" rx="2" {STROKE}/>',
    "tab_search": f'<circle cx="13" cy="13" r="8" {STROKE}/><path d="M19 19 L26 26" {STROKE}/>',
    "tab_subscriptions": f'<rect x="4" y="8" width="22" height="16" rx="3" {STROKE}/><path d="M8 4 L22 4" {STROKE}/><path d="M13 12 L13 20 L19 16 Z" fill="{LIGHT}"/>',
    "tab_account": f'<circle cx="15" cy="10" r="5.5" {STROKE}/><path d="M4.5 26 Q6 18 15 18 Q24 18 25.5 26" {STROKE}/>',
    "tab_downloads": f'<path d="M15 4 L15 19 M9 13 L15 19 L21 13" {STROKE}/><path d="M5 22 L5 26 L25 26 L25 22" {STROKE}/>',
    "tab_playlists": f'<path d="M4 7 L20 7 M4 13 L20 13 M4 19 L13 19" {STROKE}/><path d="M18 16 L18 26 L26 21 Z" fill="{LIGHT}"/>',
    "tab_history": f'<circle cx="15" cy="15" r="10.5" {STROKE}/><path d="M15 8 L15 15 L20 18" {STROKE}/>',
    "tab_folders": f'<path d="M3.5 8 L11 8 L13.5 10.5 L26.5 10.5 L26.5 24 L3.5 24 Z" {STROKE}/>',
    "tab_settings": f'<circle cx="15" cy="15" r="4" {STROKE}/>' + "".join(
        f'<path d="M{15 + 7 * math.cos(a):.2f} {15 + 7 * math.sin(a):.2f} L{15 + 11 * math.cos(a):.2f} {15 + 11 * math.sin(a):.2f}" {STROKE}/>'
        for a in [i * math.pi / 4 for i in range(8)]),
    "tab_movies": f'<rect x="4" y="7" width="22" height="16" rx="2" {STROKE}/><path d="M4 11 L26 11 M4 19 L26 19 M9 7 L9 11 M15 7 L15 11 M21 7 L21 11 M9 19 L9 23 M15 19 L15 23 M21 19 L21 23" {STROKE}/>',
}

# Share sheet rows (28 x 28, in the palette on the sheet's light background).
SHARE_ICONS = {
    "share_copy": f'<rect x="4" y="4" width="20" height="20" rx="5" fill="{DARK}"/><path d="M11.5 16.5 L16.5 11.5 M10 13 L8.5 14.5 A3 3 0 0 0 13.5 19.5 L15 18 M13 10 L14.5 8.5 A3 3 0 0 1 19.5 13.5 L18 15" fill="none" stroke="{WHITE}" stroke-width="1.8" stroke-linecap="round"/>',
    "share_mail": f'<rect x="4" y="4" width="20" height="20" rx="5" fill="{RED}"/><rect x="8" y="9.5" width="12" height="9" rx="1" fill="none" stroke="{WHITE}" stroke-width="1.6"/><path d="M8.5 10 L14 14.5 L19.5 10" fill="none" stroke="{WHITE}" stroke-width="1.6" stroke-linejoin="round"/>',
    "share_browser": f'<rect x="4" y="4" width="20" height="20" rx="5" fill="{HIGHLIGHT}"/><circle cx="14" cy="14" r="6" fill="none" stroke="{WHITE}" stroke-width="1.5"/><path d="M8 14 L20 14 M14 8 Q10.5 14 14 20 Q17.5 14 14 8" fill="none" stroke="{WHITE}" stroke-width="1.3"/>',
    "share_twitter": f'<rect x="4" y="4" width="20" height="20" rx="5" fill="#1d9bf0"/><path d="M8.5 18.5 Q12 19.5 15 17.5 Q19 15 19 10.5 L20.5 9.5 L19 9.3 Q17.5 8 16 9 Q14.2 10.2 14.8 12.4 Q11.5 12.3 9 9.8 Q8.2 12.5 10.5 14 L9.3 14 Q9.8 15.8 11.8 16.3 Q10.5 17.5 8.5 18.5 Z" fill="{WHITE}"/>',
    "share_facebook": f'<rect x="4" y="4" width="20" height="20" rx="5" fill="#3b5998"/><path d="M15.2 24 L15.2 15.5 L18 15.5 L18.4 12.5 L15.2 12.5 L15.2 10.8 Q15.2 9.6 16.5 9.6 L18.5 9.6 L18.5 7 Q17.4 6.8 16 6.8 Q12.2 6.8 12.2 10.4 L12.2 12.5 L9.8 12.5 L9.8 15.5 L12.2 15.5 L12.2 24 Z" fill="{WHITE}"/>',
    "share_reddit": f'<rect x="4" y="4" width="20" height="20" rx="5" fill="#ff4500"/><ellipse cx="14" cy="15.5" rx="6" ry="4.2" fill="{WHITE}"/><circle cx="19.2" cy="9" r="1.3" fill="{WHITE}"/><path d="M14 11.5 L15 8.2 L19 9" fill="none" stroke="{WHITE}" stroke-width="1"/><circle cx="11.8" cy="15" r="1" fill="#ff4500"/><circle cx="16.2" cy="15" r="1" fill="#ff4500"/>',
}


def placeholder():
    # The thumbnail shown while the picture loads or when it is not fit to show.
    return svg(120, 90, f'''<rect width="120" height="90" fill="{SEPARATOR}"/>
<rect x="1" y="1" width="118" height="88" fill="{LIGHT}"/>
<circle cx="60" cy="45" r="17" fill="{WHITE}" opacity="0.85"/>
<path d="M54 36 L54 54 L69 45 Z" fill="{GOLDEN}"/>''')


# --- flags (30 x 20) ---------------------------------------------------------------------

W, H = 30, 20


def rect(x, y, w, h, c):
    return f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" fill="{c}"/>'


def vertical(*colours):
    w = W / len(colours)
    return "".join(rect(i * w, 0, w + 0.05, H, c) for i, c in enumerate(colours))


def horizontal(*colours, weights=None):
    weights = weights or [1] * len(colours)
    total = sum(weights)
    y, out = 0.0, []
    for c, k in zip(colours, weights):
        h = H * k / total
        out.append(rect(0, y, W, h + 0.05, c))
        y += h
    return "".join(out)


def nordic(field, cross, inner=None):
    out = rect(0, 0, W, H, field) + rect(8, 0, 5, H, cross) + rect(0, 7.5, W, 5, cross)
    if inner:
        out += rect(9.25, 0, 2.5, H, inner) + rect(0, 8.75, W, 2.5, inner)
    return out


def star(cx, cy, r, colour, points=5, inner=0.4, rotate=-90):
    pts = []
    for i in range(points * 2):
        rad = r if i % 2 == 0 else r * inner
        a = math.radians(rotate + i * 180 / points)
        pts.append(f"{cx + rad * math.cos(a):.2f},{cy + rad * math.sin(a):.2f}")
    return f'<polygon points="{" ".join(pts)}" fill="{colour}"/>'


def disc(cx, cy, r, colour):
    return f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{colour}"/>'


def crescent(cx, cy, r, colour, background, offset=1.6):
    return disc(cx, cy, r, colour) + disc(cx + offset, cy, r * 0.8, background)


def hoist_triangle(colour, depth=11):
    return f'<polygon points="0,0 {depth},{H / 2} 0,{H}" fill="{colour}"/>'


def union_jack(x=0, y=0, w=W, h=H):
    # A simplified union flag scaled into the box.
    s = f'<g transform="translate({x},{y}) scale({w / 30},{h / 20})">'
    s += rect(0, 0, 30, 20, "#012169")
    s += '<path d="M0 0 L30 20 M30 0 L0 20" stroke="#ffffff" stroke-width="4"/>'
    s += '<path d="M0 0 L30 20 M30 0 L0 20" stroke="#c8102e" stroke-width="1.4"/>'
    s += rect(12, 0, 6, 20, "#ffffff") + rect(0, 7, 30, 6, "#ffffff")
    s += rect(13.2, 0, 3.6, 20, "#c8102e") + rect(0, 8.2, 30, 3.6, "#c8102e")
    return s + "</g>"


def southern_cross(colour, big=1.4):
    return (star(22, 6, big, colour, 7) + star(19, 10, big, colour, 7) + star(25, 9.5, big, colour, 7)
            + star(22, 15.5, big, colour, 7))


R, G, B, Y, K, Wt = "#ce1126", "#007a3d", "#0038a8", "#fcd116", "#000000", "#ffffff"

FLAG_DRAWINGS = {
    "DZ": vertical(G, Wt) + crescent(15, 10, 5, R, Wt, 1.5) + star(17, 10, 2, R),
    "AR": horizontal("#74acdf", Wt, "#74acdf") + disc(15, 10, 2.2, "#f6b40e"),
    "AU": rect(0, 0, W, H, "#012169") + union_jack(0, 0, 15, 10) + star(7.5, 15, 2.4, Wt, 7) + southern_cross(Wt, 1.2),
    "AT": horizontal("#ed2939", Wt, "#ed2939"),
    "BE": vertical(K, "#fae042", "#ed2939"),
    "BR": rect(0, 0, W, H, "#009c3b") + '<polygon points="15,2.5 27,10 15,17.5 3,10" fill="#ffdf00"/>' + disc(15, 10, 4.6, "#002776")
          + '<path d="M10.6 9 Q15 8.2 19.4 11" stroke="#ffffff" stroke-width="0.9" fill="none"/>',
    "CA": rect(0, 0, 7.5, H, "#d80621") + rect(7.5, 0, 15, H, Wt) + rect(22.5, 0, 7.5, H, "#d80621")
          + '<polygon points="15,4 16.2,7 18.5,6.2 17.6,10 19.5,9.6 18.8,11.6 15.5,12.8 15.5,15.5 14.5,15.5 14.5,12.8 11.2,11.6 10.5,9.6 12.4,10 11.5,6.2 13.8,7" fill="#d80621"/>',
    "CL": rect(0, 0, W, 10, Wt) + rect(0, 10, W, 10, "#d52b1e") + rect(0, 0, 10, 10, "#0039a6") + star(5, 5, 2.6, Wt),
    "CO": horizontal("#fcd116", "#003893", "#ce1126", weights=[2, 1, 1]),
    "CZ": horizontal(Wt, "#d7141a") + hoist_triangle("#11457e", 15),
    "DK": nordic("#c8102e", Wt),
    "EG": horizontal("#ce1126", Wt, K) + disc(15, 10, 1.8, "#c09300"),
    "FI": nordic(Wt, "#002f6c"),
    "FR": vertical("#002395", Wt, "#ed2939"),
    "DE": horizontal(K, "#dd0000", "#ffce00"),
    "GB": union_jack(),
    "GR": horizontal(*(["#0d5eaf", Wt] * 4 + ["#0d5eaf"])) + rect(0, 0, 11.1, 11.1, "#0d5eaf") + rect(4.44, 0, 2.22, 11.1, Wt) + rect(0, 4.44, 11.1, 2.22, Wt),
    "HK": rect(0, 0, W, H, "#de2910") + "".join(
        f'<ellipse cx="{15 + 3.2 * math.cos(math.radians(a)):.2f}" cy="{10 + 3.2 * math.sin(math.radians(a)):.2f}" rx="2.6" ry="1.3" '
        f'transform="rotate({a + 90} {15 + 3.2 * math.cos(math.radians(a)):.2f} {10 + 3.2 * math.sin(math.radians(a)):.2f})" fill="#ffffff"/>'
        for a in range(-90, 270, 72)),
    "HU": horizontal("#ce2939", Wt, "#477050"),
    "IN": horizontal("#ff9933", Wt, "#138808") + '<circle cx="15" cy="10" r="2.6" fill="none" stroke="#000080" stroke-width="0.6"/>' + disc(15, 10, 0.6, "#000080"),
    "ID": horizontal("#ce1126", Wt),
    "IE": vertical("#169b62", Wt, "#ff883e"),
    "IL": rect(0, 0, W, H, Wt) + rect(0, 2, W, 2.6, "#0038b8") + rect(0, 15.4, W, 2.6, "#0038b8")
          + '<polygon points="15,6.2 18.3,12 11.7,12" fill="none" stroke="#0038b8" stroke-width="0.8"/>'
          + '<polygon points="15,13.8 18.3,8 11.7,8" fill="none" stroke="#0038b8" stroke-width="0.8"/>',
    "IT": vertical("#009246", Wt, "#ce2b37"),
    "JP": rect(0, 0, W, H, Wt) + disc(15, 10, 6, "#bc002d"),
    "JO": horizontal(K, Wt, "#007a3d") + hoist_triangle("#ce1126", 14) + star(4.8, 10, 1.6, Wt, 7),
    "KE": horizontal(K, Wt, "#bb0000", Wt, "#006600", weights=[6, 1, 6, 1, 6])
          + '<ellipse cx="15" cy="10" rx="3" ry="7" fill="#bb0000" stroke="#000000" stroke-width="0.6"/>',
    "MY": horizontal(*(["#cc0001", Wt] * 7)) + rect(0, 0, 15, 11.43, "#010066") + crescent(5.5, 5.7, 3.6, "#ffcc00", "#010066", 1.4) + star(11, 5.7, 2.4, "#ffcc00", 14),
    "MX": vertical("#006847", Wt, "#ce1126") + disc(15, 10, 2.2, "#8c5a2b"),
    "MA": rect(0, 0, W, H, "#c1272d") + star(15, 10.5, 4.5, "none").replace('fill="none"', 'fill="none" stroke="#006233" stroke-width="0.9"'),
    "NL": horizontal("#ae1c28", Wt, "#21468b"),
    "NZ": rect(0, 0, W, H, "#012169") + union_jack(0, 0, 15, 10) + southern_cross("#c8102e", 1.3),
    "NG": vertical("#008751", Wt, "#008751"),
    "NO": nordic("#ba0c2f", Wt, "#00205b"),
    "PE": vertical("#d91023", Wt, "#d91023"),
    "PH": horizontal("#0038a8", "#ce1126") + hoist_triangle(Wt, 17.3) + disc(5.8, 10, 2, "#fcd116"),
    "PL": horizontal(Wt, "#dc143c"),
    "PT": rect(0, 0, 12, H, "#006600") + rect(12, 0, 18, H, "#ff0000") + disc(12, 10, 3.6, "#ffff00") + disc(12, 10, 2.4, Wt),
    "RU": horizontal(Wt, "#0039a6", "#d52b1e"),
    "SA": rect(0, 0, W, H, "#006c35") + rect(7, 7, 16, 2, Wt) + rect(8, 13, 14, 1, Wt),
    "SN": vertical("#00853f", "#fdef42", "#e31b23") + star(15, 10.3, 2.6, "#00853f"),
    "SG": horizontal("#ef3340", Wt) + crescent(5.5, 5, 3.2, Wt, "#ef3340", 1.3) + "".join(
        star(8.5 + 2.2 * math.cos(math.radians(a)), 5 + 2.2 * math.sin(math.radians(a)), 0.8, Wt) for a in range(-90, 270, 72)),
    "ZA": rect(0, 0, W, H, Wt) + rect(0, 0, W, 6.7, "#e03c31") + rect(0, 13.3, W, 6.7, "#001489")
          + '<polygon points="0,0 0,20 12,10" fill="#ffb81c"/><polygon points="0,2.5 0,17.5 9,10" fill="#000000"/>'
          + '<path d="M0 0 L13.5 10 L30 10 M0 20 L13.5 10" stroke="#007749" stroke-width="4" fill="none"/>',
    "KR": rect(0, 0, W, H, Wt) + '<path d="M11 10 A4 4 0 0 1 19 10 A2 2 0 0 1 15 10 A2 2 0 0 0 11 10 Z" fill="#cd2e3a"/>'
          + '<path d="M11 10 A4 4 0 0 0 19 10 A2 2 0 0 0 15 10 A2 2 0 0 1 11 10 Z" fill="#0047a0"/>'
          + "".join(f'<g transform="rotate({a} 15 10)"><rect x="{x}" y="{y}" width="1" height="4.4" fill="#000000"/></g>'
                    for a, x, y in [(-56, 5, 7.8), (56, 5, 7.8), (-56, 24, 7.8), (56, 24, 7.8)]),
    "ES": horizontal("#aa151b", "#f1bf00", "#aa151b", weights=[1, 2, 1]) + rect(7, 7.5, 3, 5, "#aa151b"),
    "SE": nordic("#006aa7", "#fecc02"),
    "CH": rect(0, 0, W, H, "#ff0000") + rect(13, 4, 4, 12, Wt) + rect(9, 8, 12, 4, Wt),
    "TW": rect(0, 0, W, H, "#fe0000") + rect(0, 0, 15, 10, "#000095") + star(7.5, 5, 3.4, Wt, 12, 0.55) + disc(7.5, 5, 1.7, "#000095") + disc(7.5, 5, 1.4, Wt),
    "TN": rect(0, 0, W, H, "#e70013") + disc(15, 10, 5, Wt) + crescent(15, 10, 3.6, "#e70013", Wt, 1.2) + star(16.2, 10, 1.6, "#e70013"),
    "TR": rect(0, 0, W, H, "#e30a17") + crescent(11, 10, 5, Wt, "#e30a17", 1.3) + star(17, 10, 2.2, Wt, 5, 0.4, 180),
    "UG": horizontal(K, "#fcdc04", "#d90000", K, "#fcdc04", "#d90000") + disc(15, 10, 3.2, Wt),
    "UA": horizontal("#0057b7", "#ffd700"),
    "AE": rect(0, 0, 8, H, "#ff0000") + rect(8, 0, 22, 6.67, "#00732f") + rect(8, 6.67, 22, 6.67, Wt) + rect(8, 13.33, 22, 6.67, K),
    "US": horizontal(*(["#b22234", Wt] * 6 + ["#b22234"])) + rect(0, 0, 12, 10.77, "#3c3b6e") + "".join(
        disc(1.2 + c * 2.1 + (r % 2) * 1.05, 1.1 + r * 2.1, 0.45, Wt) for r in range(5) for c in range(5 - (r % 2))),
    "YE": horizontal("#ce1126", Wt, K),
}


def flag(code):
    body = FLAG_DRAWINGS[code]
    # A hairline frame keeps white stripes apart from a white cell.
    return svg(W, H, body + f'<rect x="0.25" y="0.25" width="{W - 0.5}" height="{H - 0.5}" fill="none" stroke="#000000" stroke-opacity="0.18" stroke-width="0.5"/>')


# --- player controls (30 x 30, white on the player's dark panels) --------------------------

PLAYER = f'fill="none" stroke="{WHITE}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"'
PLAYER_ON = f'fill="none" stroke="{HIGHLIGHT}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"'


def repeat_arrows(style):
    return (f'<path d="M6 13 L6 10 Q6 8 8 8 L23 8" {style}/><path d="M20 5 L23 8 L20 11" {style}/>'
            f'<path d="M24 17 L24 20 Q24 22 22 22 L7 22" {style}/><path d="M10 19 L7 22 L10 25" {style}/>')


def shuffle_arrows(style):
    return (f'<path d="M4 9 L10 9 Q14 9 16 15 Q18 21 22 21 L26 21" {style}/><path d="M23 18 L26 21 L23 24" {style}/>'
            f'<path d="M4 21 L10 21 Q13 21 14.5 18" {style}/><path d="M17.5 12 Q19 9 22 9 L26 9" {style}/><path d="M23 6 L26 9 L23 12" {style}/>')


def padlock(style):
    return f'<rect x="8" y="14" width="14" height="11" rx="2" {style}/><path d="M11 14 L11 10 Q11 6 15 6 Q19 6 19 10 L19 14" {style}/>'


PLAYER_ICONS = {
    "av_play": f'<path d="M9 5 L9 25 L25 15 Z" fill="{WHITE}"/>',
    "av_pause": f'<rect x="8" y="6" width="5" height="18" rx="1" fill="{WHITE}"/><rect x="17" y="6" width="5" height="18" rx="1" fill="{WHITE}"/>',
    "av_rewind": f'<path d="M15 8 L4 15 L15 22 Z" fill="{WHITE}"/><path d="M26 8 L15 15 L26 22 Z" fill="{WHITE}"/>',
    "av_forward": f'<path d="M4 8 L15 15 L4 22 Z" fill="{WHITE}"/><path d="M15 8 L26 15 L15 22 Z" fill="{WHITE}"/>',
    "repeat": repeat_arrows(PLAYER),
    "repeat_selected": repeat_arrows(PLAYER_ON),
    "repeat_one": repeat_arrows(PLAYER_ON) + f'<text x="15" y="18.5" font-family="sans-serif" font-size="9" font-weight="bold" fill="{HIGHLIGHT}" text-anchor="middle">1</text>',
    "shuffle": shuffle_arrows(PLAYER),
    "shuffle_selected": shuffle_arrows(PLAYER_ON),
    "orientation_lock": padlock(PLAYER),
    "orientation_lock_selected": padlock(PLAYER_ON),
    "av_replay": f'<path d="M8 11 A9 9 0 1 1 6 17" {PLAYER}/><path d="M4 6 L8 11 L13 8" {PLAYER}/>',
    "av_volume": f'<path d="M4 12 L9 12 L15 7 L15 23 L9 18 L4 18 Z" fill="{WHITE}"/><path d="M19 11 Q21.5 15 19 19" {PLAYER}/><path d="M22.5 8 Q27.5 15 22.5 22" {PLAYER}/>',
    "av_volume_muted": f'<path d="M4 12 L9 12 L15 7 L15 23 L9 18 L4 18 Z" fill="{WHITE}"/><path d="M19 11 L26 19 M26 11 L19 19" {PLAYER}/>',
    "av_fullscreen": f'<path d="M5 11 L5 5 L11 5 M19 5 L25 5 L25 11 M25 19 L25 25 L19 25 M11 25 L5 25 L5 19" {PLAYER}/>',
    "av_fullscreen_exit": f'<path d="M11 5 L11 11 L5 11 M19 5 L19 11 L25 11 M25 19 L19 19 L19 25 M11 25 L11 19 L5 19" {PLAYER}/>',
    "carousel": f'<rect x="10" y="8" width="10" height="14" rx="1" {PLAYER}/><path d="M7 10 L4 11 L4 19 L7 20" {PLAYER}/><path d="M23 10 L26 11 L26 19 L23 20" {PLAYER}/>',
}


def slider_thumb():
    return svg(23, 23, f'<circle cx="11.5" cy="11.5" r="9" fill="{WHITE}" stroke="{GOLDEN}" stroke-width="1"/>'
                       f'<circle cx="11.5" cy="11.5" r="3" fill="{RED}"/>')


def search_bottom_line():
    return svg(320, 3, f'<rect width="320" height="2" fill="{RED}"/><rect y="2" width="320" height="1" fill="#000000" opacity="0.25"/>')


def red_checkmark():
    return svg(20, 20, f'<path d="M4 10.5 L8.5 15 L16 5.5" fill="none" stroke="{RED}" stroke-width="2.5" '
                       f'stroke-linecap="round" stroke-linejoin="round"/>')


def subscribe_button():
    return svg(100, 44, f'<rect x="3" y="8" width="94" height="28" rx="5" fill="#8e2a1f" stroke="#e07a6c" stroke-width="1"/>')


def avatar_mask():
    # Opaque where the avatar shows: a rounded square.
    return svg(88, 88, '<rect width="88" height="88" rx="10" fill="#000000"/>')


def tutorial_page(step):
    # One step of signing in, drawn on a phone: the account tab, its sign-in button, the
    # browser's sign-in form, the consent, and the profile that follows.
    parts = [
        '<rect x="60" y="10" width="200" height="380" rx="24" fill="%s"/>' % DARK,
        '<rect x="72" y="44" width="176" height="312" fill="%s"/>' % WHITE,
        '<rect x="72" y="44" width="176" height="30" fill="%s"/>' % RED,
        '<circle cx="160" cy="372" r="9" fill="%s"/>' % GOLDEN,
    ]
    if step == 0:
        parts.append('<rect x="72" y="326" width="176" height="30" fill="%s"/>' % DARK)
        for i in range(4):
            colour = HIGHLIGHT if i == 1 else GOLDEN
            parts.append('<rect x="%d" y="332" width="28" height="18" rx="3" fill="%s"/>' % (82 + i * 44, colour))
    elif step == 1:
        parts.append('<rect x="196" y="50" width="46" height="18" rx="4" fill="%s" stroke="%s" stroke-width="2"/>' % (WHITE, HIGHLIGHT))
        parts.append('<rect x="84" y="90" width="60" height="60" rx="8" fill="%s"/>' % LIGHT)
    elif step == 2:
        for i in range(2):
            parts.append('<rect x="88" y="%d" width="144" height="26" rx="4" fill="#ffffff" stroke="%s" stroke-width="2"/>' % (110 + i * 40, SEPARATOR))
        parts.append('<rect x="118" y="200" width="84" height="30" rx="6" fill="%s"/>' % HIGHLIGHT)
    elif step == 3:
        for i in range(3):
            parts.append('<rect x="88" y="%d" width="144" height="10" rx="3" fill="%s"/>' % (100 + i * 22, LIGHT))
        parts.append('<rect x="88" y="200" width="64" height="30" rx="6" fill="%s"/>' % LIGHT)
        parts.append('<rect x="168" y="200" width="64" height="30" rx="6" fill="%s"/>' % HIGHLIGHT)
    else:
        parts.append('<rect x="84" y="86" width="60" height="60" rx="8" fill="%s"/>' % GOLDEN)
        parts.append('<rect x="154" y="96" width="80" height="14" rx="3" fill="%s"/>' % DARK)
        for i in range(3):
            parts.append('<rect x="%d" y="164" width="40" height="14" rx="3" fill="%s"/>' % (84 + i * 56, DARK_GOLDEN))
        for i in range(5):
            parts.append('<rect x="72" y="%d" width="176" height="1" fill="%s"/>' % (200 + i * 30, SEPARATOR))
    return svg(320, 400, "\n".join(parts))


def main():
    write(IMAGES, "tab_bar_bg", bar(320, 49, "#4a4644", "#2a2726", "#5e5957"))
    write(IMAGES, "tab_bar_bg_ipad", bar(768, 56, "#4a4644", "#2a2726", "#5e5957"))
    write(IMAGES, "navi_bar_bg", bar(320, 44, "#d9574a", RED, "#e07a6c"))
    write(IMAGES, "search_navi_bar_bg", bar(320, 44, "#d9574a", RED, "#e07a6c"))
    write(IMAGES, "tool_bar_bg", bar(320, 44, "#4a4644", "#2a2726", "#5e5957"))
    write(IMAGES, "tab_bar_item_highlight", highlight(64, 45))
    write(IMAGES, "tab_bar_item_highlight_ipad", highlight(96, 52))
    write(IMAGES, "thumbnail_placeholder", placeholder())
    for name, body in ICONS.items():
        write(IMAGES, name, icon(body))
    for name, body in SHARE_ICONS.items():
        write(IMAGES, name, icon(body, 28))
    for name, body in PLAYER_ICONS.items():
        write(IMAGES, name, icon(body))
    write(IMAGES, "av_player_slider_thumb", slider_thumb())
    write(IMAGES, "search_navi_bar_bottom_line", search_bottom_line())
    write(IMAGES, "table_cell_red_checkmark", red_checkmark())
    write(IMAGES, "subscribe_bar_button", subscribe_button())
    write(IMAGES, "account_thumbnail_defaul", avatar_mask())
    for step in range(5):
        write(IMAGES, "tutorial_%d" % step, tutorial_page(step))

    with open(os.path.join(ROOT, "resources", "region.plist"), "rb") as f:
        regions = plistlib.load(f)
    missing = sorted(set(regions.values()) - set(FLAG_DRAWINGS))
    if missing:
        sys.exit("no drawing for the flags of: " + ", ".join(missing))
    for code in sorted(set(regions.values())):
        write(FLAGS, code, flag(code))


if __name__ == "__main__":
    main()
