"""build() makes the landscape orvanta-gen makes from the same settings, bit for bit."""
import json

import numpy as np
import pytest

import orvanta
from conftest import read_rgb_png


def test_heights_and_texture_are_those_orvanta_gen_writes(orvanta_gen, tmp_path):
    orvanta_gen("--depth", 7, "--seed", 12, "--heights", "h.f32", "--texture", "t.png")
    land = orvanta.build(depth=7, seed=12)
    assert land.heights.shape == (129, 129)
    assert land.heights.dtype == np.float32
    assert land.heights.tobytes() == (tmp_path / "h.f32").read_bytes()
    np.testing.assert_array_equal(land.texture, read_rgb_png(tmp_path / "t.png"))


@pytest.mark.parametrize("land_cover", [True, False])
def test_the_map_picture_is_orvanta_gens(orvanta_gen, tmp_path, land_cover):
    switch = "--land-cover" if land_cover else "--no-land-cover"
    orvanta_gen("--depth", 6, "--seed", 8, switch, "--map", "m.png", "--map-size", 100)
    picture = orvanta.build(depth=6, seed=8, land_cover=land_cover).map(size=100)
    assert picture.shape == (100, 100, 3) and picture.dtype == np.uint8
    np.testing.assert_array_equal(picture, read_rgb_png(tmp_path / "m.png"))


@pytest.mark.parametrize(
    "gen_args, keywords",
    [
        (["--no-land-cover", "--stepped", "--sea-level", 6], dict(land_cover=False, stepped=True, sea_level=6)),
        (["--quality", "flashy", "--texture-scale", 1, "--no-shadows"], dict(quality="flashy", texture_scale=1, shadows=False)),
    ],
)
def test_other_settings_give_orvanta_gens_heights_too(orvanta_gen, tmp_path, gen_args, keywords):
    orvanta_gen("--depth", 6, "--seed", -7, *gen_args, "--heights", "h.f32")
    land = orvanta.build(depth=6, seed=-7, **keywords)
    assert land.heights.tobytes() == (tmp_path / "h.f32").read_bytes()


def test_a_settings_file_a_dict_and_the_keywords_give_one_landscape(orvanta_gen, tmp_path):
    orvanta_gen("--depth", 6, "--seed", 99, "--roughness", 7, "--quality", "slopes", "--save-settings", "s.json")
    from_file = orvanta.build(tmp_path / "s.json")
    from_keywords = orvanta.build(depth=6, seed=99, roughness=7, quality="slopes")
    from_dict = orvanta.build(json.loads((tmp_path / "s.json").read_text()))
    for land in (from_file, from_dict):
        assert land.heights.tobytes() == from_keywords.heights.tobytes()
        assert land.texture.tobytes() == from_keywords.texture.tobytes()
        assert land.settings == from_keywords.settings


def test_keywords_replace_the_settings_entries():
    land = orvanta.build({"depth": 5, "seed": 3, "sea-level": 2}, seed=8)
    assert land.settings["seed"] == 8
    assert land.settings["depth"] == 5
    assert land.settings["sea_level"] == 2
    again = orvanta.build(**land.settings)
    assert again.heights.tobytes() == land.heights.tobytes()


def test_summary_is_orvanta_gens(orvanta_gen):
    printed = json.loads(orvanta_gen("--depth", 6, "--seed", 5, "--summary").stdout)
    summary = orvanta.build(depth=6, seed=5).summary
    assert summary.keys() == printed.keys()
    for key in ("map_size", "min_height", "max_height", "tile_size"):
        assert summary[key] == printed[key]
    assert list(summary["seconds"]) == list(printed["seconds"])


def test_export_writes_orvanta_gens_files(orvanta_gen, tmp_path):
    orvanta_gen("--depth", 6, "--seed", 21, "--export", "gen", "--formats", "png16,exr,splat,gltf", "--prefix", "x")
    written = orvanta.build(depth=6, seed=21).export(tmp_path / "py", formats=["png16", "exr", "splat", "gltf"], prefix="x")
    names = sorted(p.split("/")[-1] for p in written)
    assert names == sorted(p.name for p in (tmp_path / "gen").iterdir())
    assert written[-1].endswith("x-landscape.json")
    for name in names:
        assert (tmp_path / "py" / name).read_bytes() == (tmp_path / "gen" / name).read_bytes(), name


def test_controls_are_the_control_table_and_build_help_lists_them(orvanta_gen):
    table = {row["key"]: row for row in orvanta.controls()}
    assert table["depth"] == {"key": "depth", "page": "Topography", "minimum": 3, "maximum": 25, "default": 7,
                              "help": "resolution: a grid of 2^N cells per side"}
    assert table["quality"]["choices"] == ["basic", "flashy", "slopes", "realistic"]
    assert table["sea"]["default"] is True
    gen_help = orvanta_gen("--help").stdout
    doc = orvanta.build.__doc__
    for key, row in table.items():
        assert f"    {key}: " in doc, key
        if row["help"]:
            assert "--" + key.replace("_", "-") in gen_help, key
    defaults = orvanta.build(depth=3).settings
    for key, row in table.items():
        if key != "depth":
            assert defaults[key] == row["default"], key
