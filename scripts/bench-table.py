#!/usr/bin/env python3
"""The summary table of scripts/bench: the median of every benchmark, ours beside its
peer. A benchmark named BM_<operation>_Stelmar[/args] is ours; BM_<operation>_<Peer>
with the same arguments is its peer (the first listed when there are several). Pairs
whose names do not follow that form are listed in PAIRS. Times are real (wall-clock)
medians in microseconds; threads come from a threads:N argument, else 1."""
import json
import re
import sys

# (ours, peer, label): benchmarks compared by name.
PAIRS = [
    ("BM_GraphPush", "BM_DirectVirtualCalls", "graph push through 14 filters vs direct calls"),
    ("BM_NativeFenceCreateAndWait", "BM_FenceCreateAndClientWait", "portable native fence create + wait vs GL fence"),
    ("BM_InputCopy1080pNv12", "BM_Memcpy1080pNv12", "context input copy 1080p NV12 vs memcpy"),
    ("BM_UploadReadBack_R8_1920x1080", "BM_Memcpy_R8_1920x1080", "GL upload + read-back R8 1080p vs memcpy"),
    ("BM_UploadReadBack_RG8_960x540", "BM_Memcpy_RG8_960x540", "GL upload + read-back RG8 540p vs memcpy"),
    ("BM_YuvCopyEqualStrides_Stelmar", "BM_YuvCopy_Memcpy", "NV12 copy, equal strides vs memcpy"),
    ("BM_WarpFrame", "BM_CopyFrame", "aeblur warp frame vs frame copy"),
]
# Benchmarks with a fixed limit instead of a peer (microseconds).
LIMITS = {"BM_NativeFenceSignalLatency": 500.0}
PEER_ORDER = ["Libyuv", "OpenCV", "OpenCvFixedMaps", "OpenCvFloatMaps", "Memcpy"]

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
    out = []
    used = set()
    for name, ours in sorted(medians.items()):
        parts = split(name)
        if not parts or parts[1] != "Stelmar":
            continue
        op, _, args = parts
        suffix = "/" + args if args else ""
        for peer in PEER_ORDER:
            peer_name = "BM_%s_%s%s" % (op, peer, suffix)
            if peer_name in medians:
                out.append((op + suffix + " vs " + peer, ours, medians[peer_name], threads(name)))
                used.update({name, peer_name})
                break
    for ours_name, peer_name, label in PAIRS:
        for name in sorted(medians):
            if name.split("/")[0] != ours_name:
                continue
            args = name[len(ours_name):]
            peer = peer_name + args if peer_name + args in medians else peer_name
            if peer in medians:
                out.append((label + args, medians[name], medians[peer], threads(name)))
                used.update({name, peer})
    for name, limit in LIMITS.items():
        for full in sorted(medians):
            if full.split("/")[0] == name:
                out.append((full + " vs limit", medians[full], limit, threads(full)))
                used.add(full)
    return out, [n for n in sorted(medians) if n not in used]


def main():
    medians = load(sys.argv[1:])
    table, alone = rows(medians)
    print()
    print("| operation | ours (us) | peer (us) | ratio | threads |")
    print("|---|---|---|---|---|")
    for label, ours, peer, n in table:
        ratio = ours / peer if peer > 0 else float("inf")
        print("| %s | %.4g | %.4g | %.2f | %d |" % (label, ours, peer, ratio, n))
    if alone:
        print()
        print("without a peer: " + ", ".join("%s %.4g us" % (n, medians[n]) for n in alone))


if __name__ == "__main__":
    main()
