"""cmake --install puts the module into the prefix's site-packages, and the
installed module, run from any folder, finds the images installed beside it."""
import hashlib
import os
import pathlib
import subprocess
import sys

import pytest

import orvanta

BUILD_DIR = os.environ.get("ORVANTA_BUILD_DIR", str(pathlib.Path(__file__).parents[3] / "build"))
SITE_PACKAGES = os.environ.get("ORVANTA_PYTHON_INSTALL_DIR", "lib/python3/site-packages")

DIGESTS = """
import hashlib, orvanta
land = orvanta.build(depth=6, seed=3, quality="realistic")
print(orvanta.__file__)
print(hashlib.sha256(land.heights.tobytes()).hexdigest(), hashlib.sha256(land.texture.tobytes()).hexdigest())
"""


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run([os.environ.get("ORVANTA_CMAKE", "cmake"), "--install", BUILD_DIR, "--prefix", str(prefix)], check=True, capture_output=True)
    return prefix


def test_the_installed_module_builds_with_the_installed_images(prefix, tmp_path):
    environment = dict(os.environ, PYTHONPATH=str(prefix / SITE_PACKAGES))
    done = subprocess.run([sys.executable, "-c", DIGESTS], cwd=tmp_path, env=environment, capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    module_file, digests = done.stdout.splitlines()
    assert pathlib.Path(module_file).is_relative_to(prefix / SITE_PACKAGES / "orvanta")
    land = orvanta.build(depth=6, seed=3, quality="realistic")
    assert digests.split() == [hashlib.sha256(land.heights.tobytes()).hexdigest(),
                               hashlib.sha256(land.texture.tobytes()).hexdigest()]
