#!/usr/bin/env python3
"""The summary tables of scripts/bench: the median of every benchmark, ours beside its
peer, then ours beside its floor. A peer is another library doing the same work, so its
ratio says whether we are as fast; a floor (a memcpy of the same bytes, a plain frame
copy, calls that skip the work, a fixed limit) is what no implementation can beat, so
its ratio says how much the work costs and is no target. A benchmark named
BM_<operation>_Stelmar[/args] is ours; BM_<operation>_<Peer> with the same arguments is
its peer (the first listed when there are several) and BM_<operation>_<Floor> its
floor. Pairs whose names do not follow that form are listed in PAIRS. Times are real
(wall-clock) medians in microseconds; threads come from a threads:N argument, else 1."""
import json
import re
import sys

# (ours, other, label, is a floor): benchmarks compared by name.
PAIRS = [
    ("BM_NativeFenceCreateAndWait", "BM_EventFdFenceCreateAndWait",
     "portable native fence create + wait vs EGL fence + eventfd a waiter thread signals", False),
    ("BM_UploadReadBack_R8_1920x1080", "BM_PlainUploadReadBack_R8_1920x1080",
     "GL upload + read-back R8 1080p vs plain glTexSubImage2D + glReadPixels", False),
    ("BM_UploadReadBack_RG8_960x540", "BM_PlainUploadReadBack_RG8_960x540",
     "GL upload + read-back RG8 540p vs plain glTexSubImage2D + glReadPixels", False),
    ("BM_GraphPush", "BM_DirectVirtualCalls", "graph push through 14 filters vs direct calls", True),
    # A bare GL fence wait hands out no descriptor to poll: what a pollable fence costs
    # beyond it is that descriptor and the thread that signals it.
    ("BM_NativeFenceCreateAndWait", "BM_FenceCreateAndClientWait",
     "portable native fence create + wait vs bare GL fence wait (no descriptor)", True),
    ("BM_InputCopy1080pNv12", "BM_Memcpy1080pNv12", "context input copy 1080p NV12 vs memcpy", True),
    ("BM_UploadReadBack_R8_1920x1080", "BM_Memcpy_R8_1920x1080", "GL upload + read-back R8 1080p vs memcpy", True),
    ("BM_UploadReadBack_RG8_960x540", "BM_Memcpy_RG8_960x540", "GL upload + read-back RG8 540p vs memcpy", True),
    ("BM_YuvCopyEqualStrides_Stelmar", "BM_YuvCopy_Memcpy", "NV12 copy, equal strides vs memcpy", True),
    ("BM_WarpFrame", "BM_CopyFrame", "aeblur warp frame vs frame copy", True),
]
# Benchmarks with a fixed limit instead of a peer (microseconds).
LIMITS = {"BM_NativeFenceSignalLatency": 500.0}
# The plain GL read in the texture's own format comes before the RGBA one: where the
# driver offers it, it is the faster plain read-back, so the stricter peer.
PEER_ORDER = ["Libyuv", "OpenCV", "OpenCvFixedMaps", "OpenCvFloatMaps", "GlReadPixelsOwnFormat", "GlReadPixels",
              "GlTexSubImage"]
FLOOR_ORDER = ["Memcpy"]

UNITS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def load(paths):
    medians = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name") != "median":
                continue
            name = b["run_name"]
            medians[name] = b["real_time"] * UNITS[b.get("time_unit", "ns")]
    return medians


def threads(name):
    m = re.search(r"threads:(\d+)", name)
    return int(m.group(1)) if m else 1


def split(name):
    """(operation, who, arguments) of BM_<operation>_<who>[/arguments]."""
    base, _, args = name.partition("/")
    m = re.match(r"BM_(.+)_([A-Za-z0-9]+)$", base)
    if not m:
        return None
    return m.group(1), m.group(2), args


def rows(medians):
    """(peer rows, floor rows, names in neither); a row is (label, ours, other, threads)."""
    peers, floors = [], []
    used = set()
    for name, ours in sorted(medians.items()):
        parts = split(name)
        if not parts or parts[1] != "Stelmar":
            continue
        op, _, args = parts
        suffix = "/" + args if args else ""
        for order, out in ((PEER_ORDER, peers), (FLOOR_ORDER, floors)):
            for other in order:
                other_name = "BM_%s_%s%s" % (op, other, suffix)
                if other_name in medians:
                    out.append((op + suffix + " vs " + other, ours, medians[other_name], threads(name)))
                    used.update({name, other_name})
                    break
    for ours_name, other_name, label, floor in PAIRS:
        for name in sorted(medians):
            if name.split("/")[0] != ours_name:
                continue
            args = name[len(ours_name):]
            other = other_name + args if other_name + args in medians else other_name
            if other in medians:
                (floors if floor else peers).append((label + args, medians[name], medians[other], threads(name)))
                used.update({name, other})
    for name, limit in LIMITS.items():
        for full in sorted(medians):
            if full.split("/")[0] == name:
                floors.append((full + " vs limit", medians[full], limit, threads(full)))
                used.add(full)
    return peers, floors, [n for n in sorted(medians) if n not in used]


def table(title, heading, lines):
    print()
    print(title)
    print("| operation | ours (us) | %s (us) | ratio | threads |" % heading)
    print("|---|---|---|---|---|")
    for label, ours, other, n in lines:
        ratio = ours / other if other > 0 else float("inf")
        print("| %s | %.4g | %.4g | %.2f | %d |" % (label, ours, other, ratio, n))


def main():
    medians = load(sys.argv[1:])
    peers, floors, alone = rows(medians)
    table("against a peer", "peer", peers)
    if floors:
        table("against a floor", "floor", floors)
    if alone:
        print()
        print("without a peer: " + ", ".join("%s %.4g us" % (n, medians[n]) for n in alone))


if __name__ == "__main__":
    main()
