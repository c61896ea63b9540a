# SPDX-License-Identifier: MIT
"""The build backend of `pip install .` and `pip wheel .` (pyproject.toml).

It configures the project's CMake for the interpreter that runs it (a venv, a
pyenv or conda Python, Debian's), builds the target kav_python, and packs the
folder build/python/kav that CMake makes (the compiled kav._kav, the Python
files, the typing stubs and py.typed) into a wheel tagged for that
interpreter and platform. It uses only the standard library, so that no build
requirement has to come from a package index.

Settings (pip's --config-settings NAME=VALUE):
  build-dir   a CMake build folder to keep and reuse (default: a temporary
              one, removed afterwards)
  build-type  the CMake build type (default: [tool.kav-build] build-type)
The environment: CMAKE names the cmake program, CMAKE_BUILD_PARALLEL_LEVEL
the build jobs (default: every core)."""

import base64
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

try:
    import tomllib
except ImportError:  # before Python 3.11
    import tomli as tomllib

NAME = "kav"
# The licence text, which the wheel carries in its .dist-info folder.
LICENSE = "LICENSE"


def _root():
    # Hooks run in the source tree's root.
    return pathlib.Path.cwd()


def _pyproject():
    with open(_root() / "pyproject.toml", "rb") as file:
        return tomllib.load(file)


def _version():
    """The project's version, from project() in CMakeLists.txt."""
    text = (_root() / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*kav\b[^)]*\bVERSION\s+([0-9][0-9.]*)", text)
    if not match:
        raise RuntimeError("CMakeLists.txt has no project(kav ... VERSION x.y)")
    return match.group(1)


def _metadata():
    """The core metadata (METADATA, PKG-INFO) from pyproject.toml's [project]."""
    project = _pyproject()["project"]
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {_version()}",
             f"Summary: {project['description']}", f"Requires-Python: {project['requires-python']}"]
    license = project.get("license")
    if license:
        lines.append(f"License: {license['text'] if isinstance(license, dict) else license}")
    lines += [f"Author: {author['name']}" for author in project.get("authors", []) if "name" in author]
    lines += [f"Classifier: {classifier}" for classifier in project.get("classifiers", [])]
    if (_root() / LICENSE).is_file():
        lines.append(f"License-File: {LICENSE}")
    lines += [f"Requires-Dist: {requirement}" for requirement in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        lines += [f'Requires-Dist: {requirement}; extra == "{extra}"' for requirement in requirements]
    readme = project.get("readme")
    if readme:
        lines.append("Description-Content-Type: text/markdown")
        return "\n".join(lines) + "\n\n" + (_root() / readme).read_text(encoding="utf-8")
    return "\n".join(lines) + "\n"


def _tag():
    """interpreter-abi-platform of this interpreter: cp311-cp311-linux_x86_64."""
    implementation = {"cpython": "cp", "pypy": "pp"}.get(sys.implementation.name, sys.implementation.name)
    interpreter = f"{implementation}{sys.version_info[0]}{sys.version_info[1]}"
    soabi = sysconfig.get_config_var("SOABI") or ""
    parts = soabi.split("-")
    if parts[0] == "cpython" and len(parts) > 1:
        abi = "cp" + parts[1]
    else:
        abi = "_".join(parts[:2]) or "none"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{interpreter}-{abi}-{platform}"


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def _wheel_file():
    return f"Wheel-Version: 1.0\nGenerator: kav_build_backend\nRoot-Is-Purelib: false\nTag: {_tag()}\n"


def _setting(config_settings, name):
    if config_settings and config_settings.get(name):
        return config_settings[name]
    return _pyproject().get("tool", {}).get("kav-build", {}).get(name)


def _run(command):
    print("kav_build_backend:", " ".join(command), flush=True)
    subprocess.run(command, check=True)


def _build_package(build_dir, build_type):
    """Builds kav_python in `build_dir`; the folder of the package."""
    cmake = os.environ.get("CMAKE", "cmake")
    _run([cmake, "-S", str(_root()), "-B", str(build_dir), f"-DCMAKE_BUILD_TYPE={build_type}",
          f"-DKAV_PYTHON_EXECUTABLE={sys.executable}", "-DKAV_PYTHON=ON", "-DKAV_PYTHON_REQUIRED=ON",
          "-DKAV_BUILD_TESTS=OFF", "-DKAV_BUILD_BENCHMARKS=OFF", "-DKAV_SANITIZE=OFF", "-DKAV_FUZZ=OFF"])
    build = [cmake, "--build", str(build_dir), "--target", "kav_python"]
    if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
        build += ["--parallel", str(os.cpu_count() or 1)]
    _run(build)
    return pathlib.Path(build_dir) / "python" / NAME


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _write_wheel(path, files):
    """A wheel of `files` (name in the wheel -> bytes), its RECORD last."""
    record = [_record_line(name, data) for name, data in files.items()]
    record_name = f"{_dist_info()}/RECORD"
    record.append(f"{record_name},,")
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            # Files keep their permission bits; the compiled module is executable.
            info.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
        wheel.writestr(zipfile.ZipInfo(record_name, date_time=(1980, 1, 1, 0, 0, 0)), "\n".join(record) + "\n")


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


# An editable install is refused, with the reason, before anything is built or
# written: the package is the compiled kav._kav beside copies of the Python
# files in a CMake build folder, so no folder of the source tree is an
# importable kav that an edit would reach.
EDITABLE_REFUSAL = (
    "kav does not install in editable mode (pip install -e .): its compiled part kav._kav is built by CMake "
    "beside copies of the Python files. Use `pip install .` (again after an edit), or build with CMake "
    "(cmake -S . -B build && cmake --build build) and put build/python on PYTHONPATH.")


def get_requires_for_build_editable(config_settings=None):
    raise RuntimeError(EDITABLE_REFUSAL)


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    raise RuntimeError(EDITABLE_REFUSAL)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    raise RuntimeError(EDITABLE_REFUSAL)


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = pathlib.Path(metadata_directory) / _dist_info()
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "METADATA").write_text(_metadata(), encoding="utf-8")
    (folder / "WHEEL").write_text(_wheel_file(), encoding="utf-8")
    return folder.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    build_type = _setting(config_settings, "build-type") or "Release"
    kept = _setting(config_settings, "build-dir")
    build_dir = pathlib.Path(kept).resolve() if kept else pathlib.Path(tempfile.mkdtemp(prefix="kav-wheel-"))
    try:
        package = _build_package(build_dir, build_type)
        files = {}
        for path in sorted(package.iterdir()):
            if path.is_file():
                files[f"{NAME}/{path.name}"] = path.read_bytes()
        if not any(name.startswith(f"{NAME}/_kav") for name in files):
            raise RuntimeError(f"the build made no compiled module in {package}")
        files[f"{_dist_info()}/METADATA"] = _metadata().encode("utf-8")
        if (_root() / LICENSE).is_file():
            files[f"{_dist_info()}/{LICENSE}"] = (_root() / LICENSE).read_bytes()
        files[f"{_dist_info()}/WHEEL"] = _wheel_file().encode("utf-8")
        name = f"{NAME}-{_version()}-{_tag()}.whl"
        _write_wheel(pathlib.Path(wheel_directory) / name, files)
        return name
    finally:
        if not kept:
            shutil.rmtree(build_dir, ignore_errors=True)


def _source_files():
    """The files of the source tree: git's list in a checkout, else every
    file outside build folders and hidden ones."""
    root = _root()
    try:
        listed = subprocess.run(["git", "ls-files", "-z"], cwd=root, capture_output=True, check=True).stdout
        return sorted(name for name in listed.decode().split("\0") if name and (root / name).is_file())
    except (OSError, subprocess.CalledProcessError):
        pass
    names = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith((".", "build")) and d != "__pycache__")
        names += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(names)


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for file in _source_files():
            sdist.add(_root() / file, arcname=f"{base}/{file}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode("utf-8")
        info.size = len(data)
        info.mode = 0o644
        sdist.addfile(info, io.BytesIO(data))
    return name
