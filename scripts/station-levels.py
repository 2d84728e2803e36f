#!/usr/bin/env python3
# Writes the levels (templates/level-01 .. level-20) from one short description each: the
# shared parts, the column, each station as an object with its component and trigger and its model
# copied in below it (so the station can point at the model's effect, nozzles and chip point), and
# the table with its slots, bases and markers, and what the HUD says of the level (its LevelGoal). Run it after changing a description, then
# `woodline --check-levels`. Usage: scripts/station-levels.py [ASSETS_DIR]
import json, copy, os, sys

A = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
T = os.path.join(A, 'templates')

def load(name):
    return json.load(open(os.path.join(A, name)))

class Level:
    def __init__(self, comment):
        self.objs = []
        self.comment = comment
        self.next_id = 1000
        self.add({"id": 1, "name": "Level", "components": [{"type": "Level"}]})

    def nid(self):
        self.next_id += 1
        return self.next_id

    def add(self, o):
        self.objs.append(o)
        return o["id"]

    def inline(self, tpl, parent, name=None, pos=None, scale=None, extra=None, rot=None):
        """Copies a template's objects into the level (so components can point at its parts).
        extra: {child name: [components to add]}; returns {template id: new id}."""
        d = load(tpl)
        ids = {}
        for o in d["objects"]:
            ids[o["id"]] = self.nid()
        for o in d["objects"]:
            c = copy.deepcopy(o)
            c["id"] = ids[o["id"]]
            if "parent" in o:
                c["parent"] = ids[o["parent"]]
            else:
                c["parent"] = parent
                if name: c["name"] = name
                tr = c.setdefault("transform", {})
                if pos is not None: tr["position"] = pos
                if scale is not None: tr["scale"] = scale
                if rot is not None: tr["rotation"] = rot
            if extra and o.get("name") in extra:
                c.setdefault("components", []).extend(copy.deepcopy(extra[o["name"]]))
            self.objs.append(c)
        byname = {}
        for o in d["objects"]:
            byname.setdefault(o.get("name"), ids[o["id"]])
        return ids, byname

def fix_refs(v, ids):
    if isinstance(v, dict):
        if "ref" in v and isinstance(v["ref"], int) and v["ref"] in ids:
            v["ref"] = ids[v["ref"]]
        for k in v: fix_refs(v[k], ids)
    elif isinstance(v, list):
        for x in v: fix_refs(x, ids)

# Station and end volumes sit on their own layer, which the main scene keeps apart from the chips'
# (layer 2): no station reads a chip, and thousands of chips thrown inside a volume would otherwise
# be tested against it and raise events every step.
VOLUME_LAYER = 8

def trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size), "center": list(center)}}

def build(L, plan):
    end = plan["end"]
    pieces = plan["pieces"]
    bases = plan["bases"]
    # Levels 1 and 2 keep the ids they had when written by hand (tests name them).
    hid0, sid0, bid0, mid0 = plan.get("ids", (200, 300, 400, 500))
    L.add({"id": 2, "template": "templates/parts/workshop-floor.template.json", "name": "Workshop Floor", "parent": 1,
           "transform": {"position": [0, -0.3, end / 2 + 10]}})
    L.add({"id": 3, "template": "templates/parts/belt-line.template.json", "name": "Belt Line", "parent": 1,
           "transform": {"position": [0, 0, (end + 3) / 2 - 3 + 1.5], "scale": [1, 1, end + 6]}})
    z = 0
    lid = 101
    while z <= end:
        L.add({"id": lid, "template": "templates/parts/leg-pair.template.json", "name": "Legs", "parent": 1,
               "transform": {"position": [0, 0, z]}})
        lid += 2
        z += 8
    L.add({"id": 10, "name": "Conveyor", "parent": 1, "transform": {"position": [0, 0, 0]},
           "components": [{"type": "WoodManager", "fields": {"dragSensitivity": 0.55, "clamp": 1.6, "woodDistance": 1.25,
                                                              "slowMotion": 2, "speed": [0.45, plan.get("speed", 5)]}}]})
    # The column.
    # Levels with the turning door ride slimmer pieces: a post the door lays across the track takes its
    # width along the track, and at the door's closer spacing full-size posts would touch the ones ahead.
    size = plan.get("pieceScale")
    for i, p in enumerate(pieces):
        hid = hid0 + i
        at = [0, 0, 1.5 + 1.25 * i]
        if p.get("slice") or p.get("inline"):
            ids, byname = L.inline(p["template"], 1, name="Holder %d" % (i + 1), pos=at, scale=[size] * 3 if size else None,
                                   extra={"Piece": [{"type": "Slice", "fields": {"cutMaterial": {"asset": "materials/wood-cut.material.json"}}}]} if p.get("slice") else None)
        else:
            tr = {"position": at}
            if size: tr["scale"] = [size] * 3
            L.add({"id": hid, "template": p["template"], "name": "Holder %d" % (i + 1), "parent": 1, "transform": tr})
    # Stations.
    for s in plan["stations"]:
        s(L)
    # The table: the level's bases in one row on the front board, the pieces a pair's first level made
    # on the raised back step behind them (a finished set in two rows, never one inside another), and
    # the rack above, where the column is laid out.
    tz = end + 14
    L.add({"id": 20, "template": "templates/parts/table.template.json", "name": "Table", "parent": 1,
           "transform": {"position": [0, 0, tz]}})
    L.add({"id": 23, "name": "Shelf", "parent": 20, "transform": {"position": [0, 1.1, 0]}})
    L.add({"id": 24, "template": "templates/parts/workshop-wall.template.json", "name": "Workshop Wall", "parent": 1,
           "transform": {"position": [0, -0.3, tz + 3.6]}})
    slots = max(bases, plan.get("slots", 0))
    sp = min(1.0, 3.6 / max(slots, 1))
    slot_ids = []
    for i in range(slots):
        sid = sid0 + i
        slot_ids.append(sid)
        L.add({"id": sid, "name": "Slot %d" % (i + 1), "parent": 20,
               "transform": {"position": [round(0.225 - sp * (slots - 1) / 2 + sp * i, 3), 2.51, 0]}})
    bsp = min(0.9, 3.9 / max(bases, 1))
    # The disc (and with it the collider) a little narrower than the spacing, so neighbours never touch.
    disc = round(min(0.7, bsp * 0.82), 3)
    base_ids = []
    for i in range(bases):
        bid = bid0 + i
        base_ids.append(bid)
        L.add({"id": bid, "template": "templates/base.template.json", "name": "Base %d" % (i + 1), "parent": 23,
               "transform": {"position": [round(-bsp * (bases - 1) / 2 + bsp * i, 3), 0.03, 0], "scale": [disc, 0.06, disc]}})
    markers = plan.get("markers", 0)
    msp = min(1.0, 4.0 / max(markers, 1))
    for i in range(markers):
        L.add({"id": mid0 + i, "name": "Old Base %d" % (i + 1), "tag": "OldBase", "parent": 20,
               "transform": {"position": [round(-msp * (markers - 1) / 2 + msp * i, 3), 1.6, 0.55], "rotation": [0, 0, 0]}})
    second = markers > 0
    L.add({"id": 34, "name": "Drag Floor", "parent": 20, "transform": {"position": [0, 1.24, 0]}})
    # Within the rack's posts and under its top: a piece let go anywhere stays over the table.
    L.add({"id": 36, "name": "Drag Bounds", "parent": 20, "transform": {"position": [0, 1.95, 0], "scale": [3.9, 1.3, 1]}})
    L.add({"id": 35, "template": "templates/parts/snap-sparkle.template.json", "name": "Snap Sparkle", "parent": 1,
           "transform": {"position": [0, 1.2, tz]}})
    # Far enough back that the whole table, legs and rack, fits a 9:19.5 screen's width as well as a 9:16
    # one's; the drag's scale (mouseSensivity) follows the distance, so a piece stays under the finger.
    L.add({"id": 30, "name": "Table View", "parent": 1, "transform": {"position": [0, 5.4, tz - 9.6], "rotation": [15, 0, 0]}})
    # A pair's second table rises a little at the win, the finished set filling the frame's width on a
    # 9:19.5 screen as on 9:16 (a closer table would be cut at the narrower screen's sides).
    place = [0, 0.3, tz] if second else [0, 0, tz]
    L.add({"id": 31, "name": "Table Place", "parent": 1, "transform": {"position": place, "rotation": [0, 0, 0]}})
    # Hidden until a loss, when it drops into view in front of the table and tips over.
    L.add({"id": 32, "template": "templates/parts/lose-crate.template.json", "name": "Lose Crate", "parent": 1, "active": False,
           "transform": {"position": [0.95, 2.4, tz - 2.2], "rotation": [0, 20, 0]}})
    L.add({"id": 33, "template": "templates/parts/confetti.template.json", "name": "Celebration", "parent": 1,
           "transform": {"position": [0, 2.5, place[2] + 0.4]}})
    L.add({"id": 40, "name": "End Volume", "parent": 1, "transform": {"position": [0, 0.6, end]},
           "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [5, 2.4, 0.6]}},
                          {"type": "EndGame", "fields": {"baseList": [{"ref": b} for b in base_ids],
                                                          "parentList": [{"ref": s} for s in slot_ids],
                                                          "endGame": {"ref": 35}, "endGameObject": {"ref": 32},
                                                          "table": {"ref": 20}, "tablePlaceTransform": {"ref": 31},
                                                          "tablePositioningSpeed": 0.75, "cameraParent": {"ref": 30},
                                                          "mouseSensivity": 0.574, "winEffect": {"ref": 33},
                                                          "snapEffect": {"ref": 35}, "dragFloor": {"ref": 34},
                                                          "dragBounds": {"ref": 36}}}]})
    L.add({"id": 41, "template": "templates/parts/gate.template.json", "name": "Gate", "parent": 1,
           "transform": {"position": [0, 0, end]}})
    if plan.get("hand"):
        L.add({"id": 60, "name": "Tutorial Hand", "parent": 1, "transform": {"position": [0, 0, 0], "rotation": [30, 0, 0]},
               "components": [{"type": "Hand", "fields": {"handSpriteRenderers": [{"ref": 61}, {"ref": 62}], "distance": 2}}]})
        L.add({"id": 61, "name": "Hand Pressing", "parent": 60, "transform": {"position": [0.0195, -0.0976, 0]},
               "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "textures/hand-press.png"}, "pixelsPerUnit": 820,
                                                                    "sortingOrder": 100}, "enabled": False}]})
        L.add({"id": 62, "name": "Hand Pointing", "parent": 60, "transform": {"position": [0.0195, -0.0976, 0]},
               "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "textures/hand-point.png"}, "pixelsPerUnit": 820,
                                                                    "sortingOrder": 100}}]})
    vols = [{"ref": 40}] + [{"ref": v} for v in getattr(L, "volumes", [])]
    L.add({"id": 700, "name": "Gizmos", "parent": 1,
           "components": [{"type": "GizmoOutline", "fields": {"volumes": vols, "clamp": {"ref": 10, "component": "WoodManager"}}}]})
    # What the HUD says of the level.
    goal = {"goal": plan["goal"]}
    if plan.get("swatch"): goal["swatch"] = plan["swatch"]
    if plan.get("hint"): goal["tableHint"] = plan["hint"]
    L.objs[0]["components"].append({"type": "LevelGoal", "fields": goal})

def vol(L, i):
    if not hasattr(L, "volumes"): L.volumes = []
    L.volumes.append(i)

# --- stations: each an object with its component and trigger, the model copied in as a child ---

def knife(x, z):
    def make(L):
        i = L.nid()
        L.add({"id": i, "name": "Knife", "parent": 1, "transform": {"position": [x, 0, z]},
               "components": [trigger((0.08, 1.6, 0.4), (0, 0.8, 0)), {"type": "Knife"}]})
        L.inline("templates/station-knife.template.json", i, pos=[0, 0, 0])
        vol(L, i)
    return make

def saw(x, z):
    def make(L):
        i = L.nid()
        ids, names = L.inline("templates/station-saw.template.json", 1, name="Saw", pos=[x, 0, z])
        root = [o for o in L.objs if o["id"] == ids[1]][0]
        root["components"] = [trigger((3.2, 1.6, 0.5), (0, 0.8, 0)),
                              {"type": "Saw", "fields": {"sawParticle": {"ref": names["Saw Effect"]}}}]
        vol(L, root["id"])
    return make

def carver(x, z, figure, width=0.6):
    def make(L):
        ids, names = L.inline("templates/station-carver.template.json", 1, name="Carver", pos=[x, 0, z])
        root = [o for o in L.objs if o["id"] == ids[1]][0]
        root["components"] = [trigger((width, 1.8, 0.5), (0, 0.5, 0)),
                              {"type": "Carver", "fields": {"figure": {"template": "templates/figure-%s.template.json" % figure},
                                                            "carverPosition": {"ref": names["Chip Point"]}}}]
        vol(L, root["id"])
        # The measuring trigger a little further on, across the whole track.
        m = L.nid()
        L.add({"id": m, "name": "Carving Gauge", "parent": 1, "transform": {"position": [0, 0, z + 3]},
               "components": [trigger((4.4, 1.6, 0.3), (0, 0.3, 0)), {"type": "CarverPointTrigger"}]})
        vol(L, m)
    return make

def shaper(x, z, minsize, timber="rounded-block"):
    def make(L):
        ids, names = L.inline("templates/station-shaper.template.json", 1, name="Shaper", pos=[x, 0, z],
                              extra={"Shaper Model": [{"type": "ShaperAnimation", "fields": {}}]})
        root = [o for o in L.objs if o["id"] == ids[1]][0]
        for c in root["components"]:
            if c["type"] == "ShaperAnimation": c["fields"]["particle"] = {"ref": names["Shaper Effect"]}
        # The station itself: the trigger high enough that the sunk shaped form passes under it.
        s = L.nid()
        L.add({"id": s, "name": "Shaper Trigger", "parent": ids[1], "transform": {"position": [0, 0, 0]},
               "components": [trigger((2.6, 0.8, 0.4), (0, 0.95, 0)),
                              {"type": "ShapeShifter", "fields": {"minSizeCount": minsize,
                                                                  "timber": {"template": "templates/timber-%s.template.json" % timber}}}]})
        vol(L, s)
    return make

def painter(x, z, colour, half=True):
    def make(L):
        ids, names = L.inline("templates/station-painter.template.json", 1, name="Paint %s" % colour.title(), pos=[x, 0, z],
                              scale=[0.48, 1, 1] if half else None,
                              extra={"Nozzle 1": [{"type": "Painter", "fields": {"left": True}}],
                                     "Nozzle 2": [{"type": "Painter", "fields": {"left": True}}],
                                     "Nozzle 3": [{"type": "Painter", "fields": {"left": True}}]})
        root = [o for o in L.objs if o["id"] == ids[1]][0]
        # The beam and the tank in the station's paint, so its colour reads from afar.
        for o in L.objs:
            if o.get("parent") == ids[1] and o.get("name") in ("Beam", "Tank"):
                for c in o["components"]:
                    if c["type"] == "MeshRenderer":
                        c["fields"]["sharedMaterials"] = [{"asset": "materials/paint-%s.material.json" % colour}]
        w = 2.0 if half else 4.4
        root["components"] = [trigger((w / (0.48 if half else 1), 1.8, 0.3), (0, 0.9, 0)),
                              {"type": "PainterTrigger", "fields": {"paintColor": {"asset": "materials/paint-%s.material.json" % colour},
                                                                    "paintMaterial": {"template": "templates/chip-paint-%s.template.json" % colour}}}]
        vol(L, root["id"])
    return make

def polisher(x, z, metallic=0.9):
    def make(L):
        ids, names = L.inline("templates/station-polisher.template.json", 1, name="Polisher", pos=[x, 0, z])
        root = [o for o in L.objs if o["id"] == ids[1]][0]
        root["components"] = [trigger((4.4, 1.6, 0.4), (0, 0.8, 0)), {"type": "Polish", "fields": {"metallic": metallic}}]
        vol(L, root["id"])
    return make

def door(x, z):
    def make(L):
        ids, names = L.inline("templates/station-door.template.json", 1, name="Rotation Door", pos=[x, 0, z])
        root = [o for o in L.objs if o["id"] == ids[1]][0]
        root["components"] = [trigger((4.4, 1.6, 0.4), (0, 0.8, 0)), {"type": "RotationDoor"}]
        vol(L, root["id"])
    return make

def piece(kind, wood, slice=False):
    return {"template": "templates/workpiece-%s-%s.template.json" % (kind, wood) if kind != "block" else "templates/workpiece-%s.template.json" % wood,
            "slice": slice}

PEG = {"template": "templates/workpiece-peg.template.json"}

RED = [1, 0, 0, 1]
# One plank the knife cannot cut, so a run that cuts all it can still brings a piece to the table (and loses there).
PLANKS = [piece("plank", "pine", True), PEG, piece("plank", "oak"), piece("plank", "walnut", True), piece("plank", "pine", True)]

# One new idea per pair (steer, cut and part, carve, pick the colour, polish and turn, the press), then
# combinations. A level can be lost where a missed knife leaves a saw with too few halves for the
# table's bases, or where a knife that should be passed by makes halves the press throws away.
LEVELS = {
    "level-01": ("Level 1 (first of a pair): steer the column under the red spray and assemble the four posts on the display board.",
                 {"end": 56, "ids": (117, 121, 125, 126), "hand": True,
                  "pieces": [piece("post", "pine"), piece("post", "oak"), piece("post", "pine"), piece("post", "walnut")],
                  "bases": 4, "stations": [painter(1.2, 22, "red")],
                  "goal": "Drag to steer the posts under the red spray", "swatch": RED,
                  "hint": "Drag each piece onto a glowing disc"}),
    "level-02": ("Level 2 (second of the pair): the four posts of level 1 stand on the back step; three more under the spray on the other side, then the set rises into place.",
                 {"end": 60, "speed": 5.5, "ids": (117, 120, 123, 126),
                  "pieces": [piece("post", "walnut"), piece("post", "pine"), piece("post", "oak")],
                  "bases": 3, "markers": 4, "stations": [painter(-1.2, 24, "red")],
                  "goal": "Three more red posts: the spray is on the left now", "swatch": RED}),
    "level-03": ("Level 3 (first of a pair): the knife stands off the middle of the track; the saw parts the halves, so a missed plank leaves a base free.",
                 {"end": 52, "pieces": [piece("plank", "pine", True), piece("plank", "oak", True), piece("plank", "walnut", True)],
                  "bases": 6, "stations": [knife(0.9, 16), saw(0, 30)],
                  "goal": "Line up with the knife: every plank must come out in two"}),
    "level-04": ("Level 4 (second of the pair): knife and saw on the left, then the red spray on the right: six painted halves in front of level 3's.",
                 {"end": 64, "pieces": [piece("post", "oak", True), piece("post", "pine", True), piece("post", "walnut", True)],
                  "bases": 6, "markers": 6, "stations": [knife(-0.8, 14), saw(-0.8, 26), painter(1.2, 42, "red")],
                  "goal": "Cut every post, then steer the halves under the red spray", "swatch": RED}),
    "level-05": ("Level 5 (first of a pair): paint, then the carver across the whole track turns every post into a pawn; the paint is what scores.",
                 {"end": 56, "pieces": [piece("post", "pine"), piece("post", "oak"), piece("post", "walnut")],
                  "bases": 3, "stations": [painter(-1.2, 14, "red"), carver(0, 30, "pawn", width=4.4)],
                  "goal": "Paint the posts red before the carver makes them pawns", "swatch": RED}),
    "level-06": ("Level 6 (second of the pair): three red vases to stand in front of level 5's pawns.",
                 {"end": 60, "pieces": [piece("post", "oak"), piece("post", "pine"), piece("post", "walnut")],
                  "bases": 3, "markers": 3, "stations": [painter(1.2, 14, "red"), carver(0, 30, "vase", width=4.4)],
                  "goal": "Red first, then the carver: three vases for the pawns", "swatch": RED}),
    "level-07": ("Level 7 (first of a pair): two gantries side by side; steer under the red one and clear of the blue, then clear of the yellow.",
                 {"end": 56, "pieces": [piece("post", "pine"), piece("post", "oak"), piece("post", "walnut"), piece("post", "pine")],
                  "bases": 4, "stations": [painter(-1.1, 16, "red"), painter(1.1, 16, "blue"), painter(1.1, 34, "yellow")],
                  "goal": "Only red counts: keep clear of blue and yellow", "swatch": RED}),
    "level-08": ("Level 8 (second of the pair): cut and part the posts, then the red spray beside a green decoy.",
                 {"end": 66, "pieces": [piece("post", "oak", True), piece("post", "pine", True), piece("post", "walnut", True)],
                  "bases": 6, "markers": 4, "stations": [knife(0.8, 12), saw(0.8, 24), painter(1.1, 40, "green"), painter(-1.1, 40, "red")],
                  "goal": "Cut every post, then red, not green", "swatch": RED}),
    "level-09": ("Level 9 (first of a pair): red, then the polisher gives the posts a metal sheen and the door stands them up for the table.",
                 {"pieceScale": 0.8, "end": 56, "pieces": [piece("post", "pine"), piece("post", "oak"), piece("post", "walnut"), piece("post", "oak")],
                  "bases": 4, "stations": [painter(1.2, 12, "red"), polisher(0, 24), door(0, 38)],
                  "goal": "Steer under the red, then polish and turn", "swatch": RED}),
    "level-10": ("Level 10 (second of the pair): knife and saw, red past a blue decoy, polish and the door.",
                 {"pieceScale": 0.8, "end": 78, "pieces": [piece("post", "pine", True), piece("post", "walnut", True), piece("post", "oak", True)],
                  "bases": 6, "markers": 4, "slots": 6,
                  "stations": [knife(0.6, 12), saw(0.6, 22), painter(-1.1, 36, "red"), painter(1.1, 36, "blue"), polisher(0, 50), door(0, 62)],
                  "goal": "Cut, take the red past the blue, then polish", "swatch": RED}),
    "level-11": ("Level 11 (first of a pair): the press rounds whole planks and throws small pieces away, the peg and any half a knife made; pass the knife by.",
                 {"end": 62, "pieces": PLANKS, "bases": 4, "slots": 5,
                  "stations": [knife(1.1, 12), shaper(0, 24, 0.8, "rounded-block-paintable"), painter(-1.2, 40, "red")],
                  "goal": "Keep clear of the knife: the press keeps only whole planks", "swatch": RED}),
    "level-12": ("Level 12 (second of the pair): the knife on the other side, the press, then red beside a yellow decoy.",
                 {"end": 66, "pieces": PLANKS, "bases": 4, "markers": 4, "slots": 5,
                  "stations": [knife(-1.1, 12), shaper(0, 24, 0.8, "rounded-block-paintable"), painter(1.1, 40, "red"), painter(-1.1, 40, "yellow")],
                  "goal": "Whole planks into the press, then red, not yellow", "swatch": RED}),
    "level-13": ("Level 13 (first of a pair): cut and part, red past blue, then six pawns from the carver.",
                 {"end": 70, "pieces": [piece("post", "pine", True), piece("post", "oak", True), piece("post", "walnut", True)],
                  "bases": 6, "stations": [knife(-0.8, 12), saw(-0.8, 24), painter(1.1, 38, "red"), painter(-1.1, 38, "blue"),
                                           carver(0, 52, "pawn", width=4.4)],
                  "goal": "Cut, take the red past the blue, carve six pawns", "swatch": RED}),
    "level-14": ("Level 14 (second of the pair): cut and part, red, then the polisher: six shining halves in front of the pawns.",
                 {"end": 70, "pieces": [piece("post", "oak", True), piece("post", "walnut", True), piece("post", "pine", True)],
                  "bases": 6, "markers": 6, "stations": [knife(0.8, 12), saw(0.8, 24), painter(-1.2, 38, "red"), polisher(0, 52)],
                  "goal": "Cut, paint red and polish: six shining halves", "swatch": RED}),
    "level-15": ("Level 15 (first of a pair): pass the knife by, the press, red, then the carver makes candle holders of the rounded blocks.",
                 {"end": 68, "pieces": PLANKS, "bases": 4, "slots": 5,
                  "stations": [knife(1.1, 12), shaper(0, 24, 0.8, "rounded-block-paintable"), painter(-1.2, 38, "red"),
                               carver(0, 52, "candle-holder", width=4.4)],
                  "goal": "Miss the knife, press, paint red, carve", "swatch": RED}),
    "level-16": ("Level 16 (second of the pair): cut and part, red beside green, polish and the door.",
                 {"pieceScale": 0.8, "end": 80, "pieces": [piece("post", "walnut", True), piece("post", "pine", True), piece("post", "oak", True)],
                  "bases": 6, "markers": 4, "slots": 6,
                  "stations": [knife(-0.6, 12), saw(-0.6, 22), painter(1.1, 36, "red"), painter(-1.1, 36, "green"), polisher(0, 50), door(0, 64)],
                  "goal": "Cut, red not green, polish and turn", "swatch": RED}),
    "level-17": ("Level 17 (first of a pair): cut and part, red beside yellow, six vases from the carver, polished and turned.",
                 {"pieceScale": 0.8, "end": 82, "pieces": [piece("post", "oak", True), piece("post", "pine", True), piece("post", "walnut", True)],
                  "bases": 6, "stations": [knife(0.8, 12), saw(0.8, 22), painter(-1.1, 36, "red"), painter(1.1, 36, "yellow"),
                                           carver(0, 50, "vase", width=4.4), polisher(0, 62), door(0, 72)],
                  "goal": "Cut, red not yellow, carve, polish and turn", "swatch": RED}),
    "level-18": ("Level 18 (second of the pair): pass the knife by, the press, red beside blue, polish and the door.",
                 {"end": 76, "pieces": PLANKS, "bases": 4, "markers": 6, "slots": 5,
                  "stations": [knife(-1.1, 12), shaper(0, 24, 0.8, "rounded-block-paintable"), painter(1.1, 38, "red"), painter(-1.1, 38, "blue"),
                               polisher(0, 52), door(0, 64)],
                  "goal": "Miss the knife, press, red not blue, polish and turn", "swatch": RED}),
    "level-19": ("Level 19 (first of a pair): cut and part, red past blue and then past yellow, six pawns, polished.",
                 {"end": 80, "pieces": [piece("post", "pine", True), piece("post", "walnut", True), piece("post", "oak", True)],
                  "bases": 6, "stations": [knife(0.8, 12), saw(0.8, 22), painter(-1.1, 34, "red"), painter(1.1, 34, "blue"),
                                           painter(1.1, 48, "yellow"), carver(0, 60, "pawn", width=4.4), polisher(0, 70)],
                  "goal": "Cut, red only, carve and polish six pawns", "swatch": RED}),
    "level-20": ("Level 20 (second of the pair): the finale: cut and part, red beside green, polish and the door, in front of the polished pawns.",
                 {"pieceScale": 0.8, "end": 82, "pieces": [piece("post", "oak", True), piece("post", "pine", True), piece("post", "walnut", True)],
                  "bases": 6, "markers": 6, "slots": 6,
                  "stations": [knife(-0.8, 12), saw(-0.8, 22), painter(1.1, 34, "red"), painter(-1.1, 34, "green"), polisher(0, 50), door(0, 64)],
                  "goal": "The finale: cut, red not green, polish and turn", "swatch": RED}),
}

for name, (comment, plan) in LEVELS.items():
    L = Level(comment)
    build(L, plan)
    for o in L.objs:
        if any(c.get("fields", {}).get("isTrigger") for c in o.get("components", [])):
            o["layer"] = VOLUME_LAYER
    out = {"comment": L.comment, "objects": L.objs}
    with open(os.path.join(T, name + ".template.json"), "w") as f:
        f.write('{\n  "comment": ' + json.dumps(comment) + ',\n  "objects": [\n')
        f.write(',\n'.join('    ' + json.dumps(o) for o in L.objs))
        f.write('\n  ]\n}\n')
