"""ascconv's exports read by tools of others: Khronos's glTF validator (npm gltf-validator),
meshio, numpy-stl, admesh and Open3D, each skipped with a message where it is not installed.
Every model of the table is written in every format; each reader must read it whole, with the
faces, the objects and their names, and the normals that ascconv wrote.

Usage: check_exports.py ASCCONV MODELS_DIR. Exit 0 when all readers agree, 1 when one does not,
77 when no reader is installed."""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings

try:
    import numpy  # for Open3D's check alone; Open3D needs it
except ImportError:
    numpy = None

ASCCONV, MODELS = sys.argv[1], sys.argv[2]
FORMATS = ["obj", "ply", "stl", "gltf", "glb"]
failures = []
readers = []


def fail(what):
    failures.append(what)
    print("FAILED: " + what)


def attempt(check, path, *args):
    """Runs one reader's check; a reader that cannot read the file at all fails it too."""
    try:
        check(path, *args)
    except Exception as error:  # the readers raise what they like
        fail(f"{path}: {check.__name__}: {type(error).__name__}: {error}")


def asc_objects(path):
    """The names of the blocks of an .asc, and its face count."""
    text = open(path, encoding="latin-1").read()
    names = re.findall(r'Named object: "([^"]*)"', text)
    faces = sum(int(n) for n in re.findall(r"Faces:\s*(\d+)", text))
    return names, faces


def cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def minus(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def check_obj(path, names, faces):
    """The OBJ's objects and faces, and no normals (a reader shades faces by their corners)."""
    objects, face_count, normals = [], 0, 0
    for line in open(path):
        word = line.split()
        if word and word[0] == "o":
            objects.append(word[1])
        face_count += 1 if word and word[0] == "f" else 0
        normals += 1 if word and word[0] == "vn" else 0
    if objects != names or face_count != faces or normals:
        fail(f"{path}: objects {objects}, {face_count} faces, {normals} normals; wanted {names}, {faces}")


def check_meshio(path, faces):
    import meshio
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        mesh = meshio.read(path)
    triangles = sum(len(block.data) for block in mesh.cells if block.type == "triangle")
    if triangles != faces:
        fail(f"{path}: meshio reads {triangles} triangles of {faces}")


def check_numpy_stl(path, faces):
    from stl import mesh
    stl = mesh.Mesh.from_file(path)
    if len(stl.vectors) != faces:
        fail(f"{path}: numpy-stl reads {len(stl.vectors)} triangles of {faces}")
    for i, (normal, corners) in enumerate(zip(stl.normals, stl.vectors)):
        n = cross(minus(corners[1], corners[0]), minus(corners[2], corners[0]))
        length = sum(float(x) * float(x) for x in n) ** 0.5
        size = sum(float(x) * float(x) for x in normal) ** 0.5
        if length > 0 and size > 0 and sum(float(a) * float(b) for a, b in zip(n, normal)) < 0.99 * length * size:
            fail(f"{path}: triangle {i}'s normal does not match its corners")
            return


def check_admesh(path, faces):
    run = subprocess.run(["admesh", path], capture_output=True, text=True)
    found = re.search(r"Number of facets\s*:\s*(\d+)", run.stdout)
    if run.returncode != 0 or not found or int(found.group(1)) != faces:
        fail(f"{path}: admesh says {run.returncode}, {found.group(1) if found else 'no count'} facets of {faces}")


def gltf_json(path):
    """The JSON of a .gltf, or of a .glb's first chunk."""
    data = open(path, "rb").read()
    if not data.startswith(b"glTF"):
        return json.loads(data)
    length, kind = struct.unpack_from("<II", data, 12)
    if kind != 0x4E4F534A:  # "JSON"
        raise ValueError("the first chunk is not JSON")
    return json.loads(data[20:20 + length])


def written_counts(path, fmt):
    """The vertices and triangles an export says it holds, from its own lines, header or JSON:
    no vertices for STL, which shares none (a reader joins its corners as it likes)."""
    if fmt == "obj":
        words = [line.split()[:1] for line in open(path)]
        return words.count(["v"]), words.count(["f"])
    if fmt == "ply":
        header = open(path, "rb").read(400).decode("latin-1")
        counts = dict(re.findall(r"element (vertex|face) (\d+)", header))
        return int(counts["vertex"]), int(counts["face"])
    if fmt == "stl":
        return None, struct.unpack_from("<I", open(path, "rb").read(84), 80)[0]
    gltf = gltf_json(path)
    primitives = [p for m in gltf["meshes"] for p in m["primitives"]]
    vertices = sum(gltf["accessors"][p["attributes"]["POSITION"]]["count"] for p in primitives)
    return vertices, sum(gltf["accessors"][p["indices"]]["count"] for p in primitives) // 3


def pieces(triangles):
    """The triangles' connected pieces, as lists of triangle numbers, by corners shared."""
    parent = list(range(max(triangles.flatten()) + 1))

    def root(v):
        while parent[v] != v:
            parent[v] = parent[parent[v]]
            v = parent[v]
        return v

    for a, b, c in triangles:
        parent[root(b)] = parent[root(c)] = root(a)
    found = {}
    for t, corners in enumerate(triangles):
        found.setdefault(root(corners[0]), []).append(t)
    return list(found.values())


def winding_faults(vertices, triangles, normals):
    """What is wrong with the winding of a model whose pieces are all closed: a piece that is
    open, one whose faces disagree across an edge, or one the normals turn inward: it encloses
    a negative volume (by the divergence theorem, a third of the sum of each face's area times
    its normal's dot product with a corner)."""
    faults = []
    for piece in pieces(triangles):
        directed = [(int(t[k]), int(t[(k + 1) % 3])) for t in triangles[piece] for k in range(3)]
        undirected = {}
        for a, b in directed:
            undirected[frozenset((a, b))] = undirected.get(frozenset((a, b)), 0) + 1
        if any(n != 2 for n in undirected.values()):
            faults.append(f"a piece of {len(piece)} faces is open")
        elif len(set(directed)) != len(directed):
            faults.append(f"a piece of {len(piece)} faces is wound both ways")
        else:
            corners = vertices[triangles[piece]]
            areas = 0.5 * numpy.linalg.norm(numpy.cross(corners[:, 1] - corners[:, 0],
                                                        corners[:, 2] - corners[:, 0]), axis=1)
            volume = numpy.sum(areas * numpy.einsum("ij,ij->i", normals[piece], corners[:, 0])) / 3
            if volume <= 0:
                faults.append(f"a piece of {len(piece)} faces is inside out (volume {volume:g})")
    return faults


def check_open3d(path, fmt, open3d):
    """Open3D's reading: the counts the file holds, and the triangle normals that Open3D
    computes from the winding turned outward on every piece (the models are closed). The vertex
    normals it gives an STL are not the file's: they are not compared."""
    mesh = open3d.io.read_triangle_mesh(path)
    vertices, triangles = written_counts(path, fmt)
    read = (len(mesh.vertices), len(mesh.triangles))
    if read[1] == 0 or read[1] != triangles or vertices not in (None, read[0]):
        fail(f"{path}: Open3D reads {read[0]} vertices and {read[1]} triangles of {vertices} and {triangles}")
        return
    mesh.compute_triangle_normals()
    normals = numpy.asarray(mesh.triangle_normals)
    # Corners at one position are one corner, whatever the reader made of them.
    positions, welded = numpy.unique(numpy.asarray(mesh.vertices), axis=0, return_inverse=True)
    for fault in winding_faults(positions, welded.reshape(-1)[numpy.asarray(mesh.triangles)], normals):
        fail(f"{path}: Open3D: {fault}")


def check_gltf_names(path, names):
    gltf = json.load(open(path))
    meshes = [m.get("name") for m in gltf.get("meshes", [])]
    nodes = [n.get("name") for n in gltf.get("nodes", []) if "mesh" in n]
    if meshes != names or nodes != names:
        fail(f"{path}: meshes {meshes}, nodes {nodes}; wanted {names}")


def node_validator():
    node = shutil.which("node")
    if node is None:
        return None
    root = subprocess.run(["npm", "root", "-g"], capture_output=True, text=True).stdout.strip()
    env = dict(os.environ, NODE_PATH=os.pathsep.join(p for p in [root, os.environ.get("NODE_PATH", "")] if p))
    probe = subprocess.run([node, "-e", "require('gltf-validator')"], env=env, capture_output=True)
    return (node, env) if probe.returncode == 0 else None


def imported(module, package):
    """The module, or None, saying so, where its Debian package is not installed."""
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # numpy's deprecations, met while importing
            return __import__(module)
    except ImportError:
        print(f"skipped: python module {module} is not installed ({package})")
        return None


def converted(source, out):
    run = subprocess.run([ASCCONV, source, out], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"ascconv {source} {out}: {run.stderr.strip()}")
    return run.returncode == 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    # Imported once: Open3D's import takes about half a second.
    have = {"meshio": imported("meshio", "python3-meshio"), "stl": imported("stl", "python3-stl"),
            "open3d": imported("open3d", "python3-open3d")}
    open3d = have["open3d"]
    if open3d is not None:
        open3d.utility.set_verbosity_level(open3d.utility.VerbosityLevel.Error)
    have["admesh"] = shutil.which("admesh") is not None
    if not have["admesh"]:
        print("skipped: admesh is not installed")
    validator = node_validator()
    if validator is None:
        print("skipped: Khronos's glTF validator is not installed (npm install -g gltf-validator)")
    if not any(have.values()) and validator is None:
        return 77
    scratch = tempfile.mkdtemp(prefix="ascconv-exports-")
    try:
        for model in ["cubo.asc", "dos-bloques.asc", "toro.asc"]:
            source = os.path.join(MODELS, model)
            names, faces = asc_objects(source)
            # A name that a URI must encode.
            stem = os.path.join(scratch, model[:-4] + " #1?")
            for fmt in FORMATS:
                out = f"{stem}.{fmt}"
                if not converted(source, out):
                    continue
                if fmt == "obj":
                    attempt(check_obj, out, names, faces)
                if fmt in ("obj", "ply", "stl") and have.get("meshio"):
                    attempt(check_meshio, out, faces)
                if fmt == "ply" and b"property list uchar int vertex_indices" not in open(out, "rb").read(400):
                    fail(f"{out}: the face list is not named vertex_indices")
                if fmt == "stl" and have.get("stl"):
                    attempt(check_numpy_stl, out, faces)
                if fmt == "stl" and have["admesh"]:
                    attempt(check_admesh, out, faces)
                if fmt == "gltf":
                    attempt(check_gltf_names, out, names)
                if open3d is not None and fmt != "gltf":
                    attempt(check_open3d, out, fmt, open3d)
            # Open3D reads glTF with assimp, which (5.2) does not decode a percent-encoded
            # buffer URI: it reads a .gltf whose name needs no encoding.
            plain = os.path.join(scratch, model[:-4] + ".gltf")
            if open3d is not None and converted(source, plain):
                attempt(check_open3d, plain, "gltf", open3d)
            if validator is not None:
                node, env = validator
                run = subprocess.run([node, os.path.join(here, "validate_gltf.js"), f"{stem}.gltf", f"{stem}.glb"],
                                     env=env, capture_output=True, text=True)
                print(run.stdout.strip())
                if run.returncode != 0:
                    fail(f"the glTF validator: {run.stdout.strip()} {run.stderr.strip()}")
    finally:
        shutil.rmtree(scratch)
    print("readers used: " + ", ".join(r for r, ok in [("meshio", have.get("meshio")), ("numpy-stl", have.get("stl")),
                                                       ("admesh", have["admesh"]), ("Open3D", open3d),
                                                       ("gltf-validator", validator)] if ok))
    return 1 if failures else 0


sys.exit(main())
