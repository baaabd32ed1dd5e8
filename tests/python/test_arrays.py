"""A Landscape's arrays: views on its own memory, read-only, keeping it alive."""
import gc
import weakref

import numpy as np
import pytest

import orvanta
from conftest import read_grey16_png


@pytest.fixture(scope="module")
def land():
    # Rivers on, so that the build routes water and has a flow array.
    return orvanta.build(depth=6, seed=31, rivers=True)


@pytest.mark.parametrize(
    "name, dtype, shape",
    [
        ("heights", np.float32, (65, 65)),
        ("normals", np.float32, (65, 65, 3)),
        ("light", np.float32, (260, 260)),
        ("texture", np.uint8, (256, 256, 3)),
        ("flow", np.uint32, (65, 65)),
    ],
)
def test_each_array_is_a_read_only_view_on_the_landscape(land, name, dtype, shape):
    first, second = getattr(land, name), getattr(land, name)
    assert first.dtype == dtype and first.shape == shape
    assert not first.flags.owndata and first.base is land
    # Not copied: every view starts at the same address, the landscape's memory.
    assert first.ctypes.data == second.ctypes.data
    assert not first.flags.writeable
    with pytest.raises(ValueError):
        first[0, 0] = 0


def test_maps_are_seen_in_their_own_column_by_column_layout(land):
    # Row y, column x of the array is the map's cell [x][y], stored column by
    # column: one step along a row is a whole column of the map.
    points = land.heights.shape[0]
    assert land.heights.strides == (4, 4 * points)
    assert land.normals.strides == (16, 16 * points, 4)
    # Each normal is the mean of four unit normals of the triangles around its
    # point, pointing up (y) out of the ground.
    lengths = np.linalg.norm(land.normals, axis=2)
    assert np.all((lengths > 0) & (lengths <= 1.0001))
    assert np.all(land.normals[:, :, 1] > 0)


def test_flow_is_the_drainage_area_that_the_flow_map_draws(land, tmp_path):
    flow = land.flow
    assert flow.strides == land.heights.strides
    assert flow.min() >= 1, "every point drains through itself"
    (flow_png,) = [path for path in land.export(tmp_path, formats=["flow"]) if path.endswith("flow.png")]
    drawn = read_grey16_png(flow_png)
    assert drawn.shape == flow.shape
    # Black where nothing else drains through, white at the largest area, and
    # never darker where more drains: the same points in the same places.
    np.testing.assert_array_equal(drawn == 0, flow <= 1)
    np.testing.assert_array_equal(drawn == 65535, flow == flow.max())
    by_area = np.argsort(flow, axis=None, kind="stable")
    assert np.all(np.diff(drawn.ravel()[by_area].astype(np.int64)) >= 0)


@pytest.mark.parametrize(
    "controls, routed",
    [({}, False), ({"rivers": True}, True), ({"river_erosion": 2}, True)],
    ids=["river erosion and rivers off", "rivers", "river erosion"],
)
def test_flow_is_there_where_the_build_routed_water(controls, routed):
    assert (orvanta.build(depth=5, **controls).flow is not None) == routed


def test_the_heights_bytes_row_by_row_are_in_the_exports_order(land):
    rows = land.heights.tobytes()
    assert rows == np.ascontiguousarray(land.heights).tobytes()
    assert np.frombuffer(rows, np.float32)[1] == land.heights[0, 1]


def test_an_array_keeps_the_landscape_alive_and_the_last_one_frees_it():
    land = orvanta.build(depth=5, seed=2)
    alive = weakref.ref(land)
    heights, texture = land.heights, land.texture
    expected = heights.copy()
    del land
    gc.collect()
    assert alive() is not None
    np.testing.assert_array_equal(heights, expected)
    del heights
    gc.collect()
    assert alive() is not None
    assert texture.shape == (128, 128, 3)
    del texture
    gc.collect()
    assert alive() is None


def test_land_cover_off_has_no_texture():
    land = orvanta.build(depth=5, land_cover=False)
    assert land.texture is None
    assert land.heights.shape == (33, 33)
