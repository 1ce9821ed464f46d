#!/usr/bin/env python3
"""Reads an aei-reader transcript (one JSON object per line) on standard input and prints its last state
as a table: each track with its vehicles in track order, the running track inventories and the queue."""
import json
import sys


def main() -> int:
    state = None
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        event = json.loads(line)
        if event.get("event") == "state":
            state = event
    if state is None:
        print("(the transcript holds no state)")
        return 1
    for track in state["tracks"]:
        spots = ", uses spots" if track["useSpots"] else ""
        print(f"Track {track['name']} ({track['orientationText']}{spots}): {len(track['vehicles'])} vehicle(s)")
        for v in track["vehicles"]:
            spot = f"spot {v['spotName']}" if v["spot"] >= 0 else "no spot"
            heading = f"heading {v['heading']}" if v["heading"] >= 0 else "no heading"
            print(f"  {v['position']:>3}. {v['vehicleId']:<12} {spot:<10} {heading}")
    running = [s["trackName"] for s in state["activeTracks"]["slots"] if s["active"]]
    print("Running track inventories:", ", ".join(running) if running else "none")
    on_tracks = sum(len(t["vehicles"]) for t in state["tracks"])
    print(f"Vehicles stored: {state['vehicleCount']} ({state['vehicleCount'] - on_tracks} on no track)")
    queue = state["outputQueue"]
    print("Output queue:" + (" empty" if not queue else ""))
    for entry in queue:
        print(f"  type {entry['type']}: {', '.join(entry['files'])} (track {entry['track']})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
