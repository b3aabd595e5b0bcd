"""Shared by the fault, crash and full-disk trials: a small game build in two versions,
published with orvane-tool, game folders, runs of the headless patcher, and the checks
that every trial makes of the game folder afterwards."""

import os
import random
import shutil
import subprocess
import sys

# What the patcher itself keeps in the game folder besides the game's files.
OWN_FILES = {"update2.dat", "update3.dat", "bulletin.htm", "isp0.dat", "isp1.dat"}
RUN_SECONDS = 90  # a run that takes longer than this has hung


def trials_from_env(default):
    """The trial count: ORVANE_FAULT_TRIALS when set, else `default`."""
    value = os.environ.get("ORVANE_FAULT_TRIALS", "")
    return int(value) if value.strip() else default


def build_sources(seed):
    """Two versions of a small game build, as {relative path: bytes}: gzip files, a file
    that does not compress (served plain), a package folder; the second version changes
    some of each and adds a file."""
    rng = random.Random(seed)

    def text(words, n):
        return " ".join(rng.choice(words) for _ in range(n)).encode()

    def noise(n):
        return bytes(rng.getrandbits(8) for _ in range(n))

    words = ["map", "tile", "orc", "gold", "wall", "door", "lava", "keep"]
    v1 = {
        "data/map.dat": text(words, 9000),
        "data/music.bin": noise(60000),
        "readme.txt": b"Orvane readme\r\n" * 40,
        "pack/a.txt": text(words, 3000),
        "pack/deep/b.bin": noise(5000),
        "pack/c.txt": b"member c\r\n" * 300,
    }
    v2 = dict(v1)
    v2["data/map.dat"] = text(words, 11000)
    v2["data/music.bin"] = noise(70000)
    v2["pack/a.txt"] = text(words, 3500)
    v2["data/new.dat"] = text(words, 4000)
    return v1, v2


def write_tree(root, tree):
    for rel, data in tree.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)


def read_tree(root):
    tree = {}
    for dirpath, _, files in os.walk(root):
        for name in files:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                tree[os.path.relpath(path, root)] = f.read()
    return tree


class Publication:
    """A published version: the update list's entries and what each local name stands for."""

    def __init__(self, out, source):
        self.entries = {}  # LOCAL NAME (upper case) -> (version, {path: bytes})
        with open(os.path.join(out, "update3.dat"), "rb") as f:
            lines = f.read().split(b"\r\n")[1:]
        for line in lines:
            fields = line.split(b" ")
            if len(fields) < 5:
                continue
            kind, local, version = fields[0].decode(), fields[2].decode(), fields[3].decode()
            rel = local.replace("\\", "/")
            if kind == "C":
                folder = rel.rsplit("/", 1)[0] + "/"
                files = {p: b for p, b in source.items() if p.startswith(folder)}
            else:
                files = {rel: source[rel]}
            self.entries[local.upper()] = (version, files)


class Game:
    """The two publications, one after the other, into one served folder."""

    def __init__(self, tool, scratch, seed=1):
        self.tool = tool
        self.scratch = scratch
        self.v1_src, self.v2_src = build_sources(seed)
        self.out = os.path.join(scratch, "served")
        self.known = {}  # (LOCAL NAME, version) -> {path: bytes}
        self.v1 = self.publish(self.v1_src, "src1")

    def publish(self, source, name):
        src = os.path.join(self.scratch, name)
        shutil.rmtree(src, ignore_errors=True)
        write_tree(src, source)
        run([self.tool, "publish", src, self.out, "--package", "pack"])
        pub = Publication(self.out, source)
        for local, (version, files) in pub.entries.items():
            self.known[(local, version)] = files
        return pub

    def publish_v2(self):
        self.v2 = self.publish(self.v2_src, "src2")
        return self.v2


def run(argv, **kwargs):
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{argv[0]} failed ({result.returncode}):\n{result.stdout.decode(errors='replace')}")
    return result


def new_game(path, server_line):
    """A game folder whose only server is `server_line`, remembered as the choice."""
    os.makedirs(path, exist_ok=True)
    set_server(path, server_line)


def set_server(path, server_line):
    with open(os.path.join(path, "isp0.dat"), "wb") as f:
        f.write(server_line.encode() + b"\r\nend\r\n")
    with open(os.path.join(path, "isp1.dat"), "wb") as f:
        f.write(b"0\r\n")


def patch(orvane, game, *extra):
    """Runs the headless patcher on `game`: (exit status, output). A hang counts as 124."""
    env = dict(os.environ, LC_ALL="C", LANG="C")
    try:
        result = subprocess.run([orvane, "--headless", "--dir", game, *extra],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                                timeout=RUN_SECONDS)
        return result.returncode, result.stdout.decode(errors="replace")
    except subprocess.TimeoutExpired as e:
        return 124, (e.stdout or b"").decode(errors="replace") + "\n(hung)"


def recorded(game):
    """The lines of update2.dat: (header, [(name, version)]), or None when there is none."""
    path = os.path.join(game, "update2.dat")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    header = lines[0].decode(errors="replace") if lines else ""
    pairs = []
    for line in lines[1:]:
        if not line:
            continue
        fields = line.decode(errors="replace").split(" ")
        pairs.append((fields[0], fields[1] if len(fields) > 1 else ""))
    return header, pairs


def faults_in_record(game, known, stale=None):
    """What update2.dat claims that the game folder does not hold: a list of texts.

    A claim of an older version for a file that already holds the bytes of a newer one is
    not counted when `stale` is a list: it goes there instead. That is what a run stopped
    between replacing a file and saving the list leaves, and the next run fetches the file
    again because the list says it is old."""
    found = []
    list_ = recorded(game)
    if list_ is None:
        return found
    header, pairs = list_
    if header != "AVWSEN":
        found.append(f"update2.dat starts with {header!r}, not AVWSEN")
    for name, version in pairs:
        files = known.get((name.upper(), version))
        if files is None:
            found.append(f"update2.dat claims {name} {version}, which was never published")
            continue
        for rel, data in files.items():
            path = os.path.join(game, rel)
            if not os.path.isfile(path):
                found.append(f"update2.dat claims {name} {version} but {rel} is missing")
                continue
            with open(path, "rb") as f:
                held = f.read()
            if held == data:
                continue
            newer = [v for (n, v), fs in known.items()
                     if n == name.upper() and v > version and fs.get(rel) == held]
            if newer and stale is not None:
                stale.append(f"{name} {version} ({rel} holds version {newer[0]})")
            else:
                found.append(f"update2.dat claims {name} {version} but {rel} holds other bytes")
    return found


def faults_in_install(game, pub, source):
    """How the game folder differs from a complete install of `pub`: a list of texts."""
    found = []
    list_ = recorded(game)
    claims = {n.upper(): v for n, v in (list_[1] if list_ else [])}
    for local, (version, _) in pub.entries.items():
        if claims.get(local) != version:
            found.append(f"{local} is recorded as {claims.get(local)!r}, not {version}")
    tree = read_tree(game)
    for rel, data in source.items():
        if tree.get(rel) != data:
            found.append(f"{rel} is not the published file")
    return found


def strays(game, source):
    """Files in the game folder that are neither game files nor the patcher's own."""
    return sorted(rel for rel in read_tree(game) if rel not in source and rel not in OWN_FILES)


class Setup:
    """The server of one protocol from the trials' fixture (servers_start.sh): where its
    files go, and the server lines that reach it directly or through a proxy."""

    def __init__(self, proto, servers, timeout_ms):
        self.proto = proto
        self.timeout_ms = timeout_ms
        self.skipped = False
        if proto == "ftp":
            address = os.path.join(servers, "ftp", "address")
            if not os.path.exists(address):
                self.skipped = True
                return
            with open(address) as f:
                host, port = f.read().split()
            self.served_root = os.path.join(servers, "ftp", "root")
        else:
            host = "127.0.0.1"
            with open(os.path.join(servers, "nginx", "port")) as f:
                port = f.read().strip()
            self.served_root = os.path.join(servers, "nginx", "www", "faults-" + proto)
        self.upstream = f"{host}:{port}"
        self.direct = self.line(host, port)

    def line(self, host, port):
        """The server line for HOST:PORT (a proxy's, or the server's own)."""
        if self.proto == "ftp":
            return f"Faults {host} {port} {self.timeout_ms} anonymous"
        return f"Faults {host}:{port}/faults-{self.proto} 80 {self.timeout_ms} none"

    def serve(self, out):
        """The server's folder holds exactly the publication in `out`."""
        shutil.rmtree(self.served_root, ignore_errors=True)
        shutil.copytree(out, self.served_root)
        subprocess.run(["chmod", "-R", "a+rX", self.served_root], check=True)

    def two_versions(self, orvane, tool, scratch):
        """Publishes version 1, installs it into SCRATCH/game-v1 (where half the trials
        start from), then publishes and serves version 2: (Game, the v1 install)."""
        game = Game(tool, scratch)
        self.serve(game.out)
        v1_game = os.path.join(scratch, "game-v1")
        new_game(v1_game, self.direct)
        status, output = patch(orvane, v1_game)
        problems = faults_in_install(v1_game, game.v1, game.v1_src)
        if status != 0 or problems:
            sys.exit(f"the version 1 install failed ({status}): {problems}\n{output}")
        game.publish_v2()
        self.serve(game.out)
        return game, v1_game
