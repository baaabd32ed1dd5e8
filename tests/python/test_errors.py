"""Settings that cannot make a landscape are refused before any work, in the
words orvanta-gen uses, and leave the module usable."""
import pytest

import orvanta


@pytest.mark.parametrize(
    "keywords, error, message",
    [
        (dict(depth=26), ValueError, "depth is 26, outside its range 3..25"),
        (dict(robustness=-3), ValueError, "robustness is -3, outside its range -2..5"),
        (dict(seed=2**80), ValueError, f"seed is {2**80}, outside its range -2147483648..2147483647"),
        (dict(quality="shiny"), ValueError,
         'quality must be one of "basic", "flashy", "slopes", "realistic", not "shiny"'),
        (dict(quality=3), TypeError, 'quality must be one of "basic", "flashy", "slopes", "realistic", not 3'),
        (dict(depth="7"), TypeError, "depth must be a whole number in 3..25, not '7'"),
        (dict(roughness=4.5), TypeError, "roughness must be a whole number in 0..10, not 4.5"),
        (dict(sea=1), TypeError, "sea must be true or false, not 1"),
        (dict(depth=True), TypeError, "depth must be a whole number in 3..25, not True"),
        (dict(colour="green"), TypeError, "build() got an unexpected keyword argument 'colour'"),
        (dict(default_texture=""), TypeError, "default_texture must be a file name, not ''"),
        (dict(live=1), TypeError, "live must be true or false, not 1"),
        (dict(settings=42), TypeError, "settings must be a dict or the path of a settings file, not 42"),
        (dict(settings={"sea-level": 11}), ValueError, "sea-level is 11, outside its range 0..10"),
        (dict(cancel=3), TypeError, "cancel must be a callable or None, not 3"),
    ],
    ids=lambda case: str(case) if not isinstance(case, dict) else ",".join(case),
)
def test_refused_settings_raise_with_a_clear_message(keywords, error, message):
    with pytest.raises(error) as raised:
        orvanta.build(**keywords)
    assert str(raised.value) == message


@pytest.mark.parametrize("keyword, value", [("depth", 26), ("quality", "shiny")])
def test_orvanta_gen_refuses_a_value_in_the_same_words(orvanta_gen, keyword, value):
    done = orvanta_gen(f"--{keyword}", value, "--summary", check=False)
    assert done.returncode == 2
    with pytest.raises(ValueError) as raised:
        orvanta.build(**{keyword: value})
    assert f"--{raised.value}" in done.stderr


def test_a_missing_images_folder_is_named(tmp_path):
    with pytest.raises(FileNotFoundError, match=f"images folder {tmp_path}/none does not exist"):
        orvanta.build(depth=5, images=tmp_path / "none")


def test_an_images_folder_without_the_images_names_the_missing_file(tmp_path):
    with pytest.raises(RuntimeError, match="mousse_1.jpg"):
        orvanta.build(depth=5, images=tmp_path)
    # The schemes that paint without images need none.
    assert orvanta.build(depth=5, quality="basic", images=tmp_path).texture is not None


def test_a_settings_file_that_cannot_be_read_says_why(tmp_path):
    (tmp_path / "bad.json").write_text('{"format": "orvanta-settings", "version": 1, "depth": 30}')
    with pytest.raises(ValueError, match=r'bad.json: "depth" is 30, outside its range 3..25'):
        orvanta.build(tmp_path / "bad.json")
    with pytest.raises(ValueError, match="Cannot open settings file .*missing.json: there is no such file"):
        orvanta.build(str(tmp_path / "missing.json"))


def test_a_settings_files_unknown_entry_is_a_warning(tmp_path):
    (tmp_path / "s.json").write_text('{"format": "orvanta-settings", "version": 1, "depth": 5, "colour": 1}')
    with pytest.warns(UserWarning, match='unknown entry "colour" ignored'):
        land = orvanta.build(tmp_path / "s.json")
    assert land.settings["depth"] == 5


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        (dict(formats=["png16", "jpeg"]), ValueError,
         "formats: 'jpeg' is not one of png16, r16, exr, normals, light, texture, splat, flow, gltf, obj"),
        (dict(formats="png16"), TypeError, "formats must be a list of kind names, not the string 'png16'"),
        (dict(formats=["texture"]), ValueError, "texture: land cover is off"),
        (dict(prefix="a/b"), ValueError, "a file-name prefix cannot contain /"),
        (dict(mesh_triangles=-1), ValueError, "mesh_triangles must be 0 (full resolution) or more, not -1"),
    ],
)
def test_refused_exports_write_nothing(tmp_path, arguments, error, message):
    land = orvanta.build(depth=5, land_cover=False)
    with pytest.raises(error) as raised:
        land.export(tmp_path / "out", **arguments)
    assert str(raised.value) == message
    assert not any((tmp_path / "out").glob("*")) if (tmp_path / "out").exists() else True


@pytest.mark.parametrize("size", [15, 8193])
def test_a_map_picture_of_a_size_it_cannot_have_is_refused(size):
    with pytest.raises(ValueError):
        orvanta.build(depth=5).map(size)


def test_an_export_that_cannot_write_raises_os_error(tmp_path):
    (tmp_path / "file").write_text("")
    with pytest.raises(OSError):
        orvanta.build(depth=5).export(tmp_path / "file" / "out", formats=["png16"])
