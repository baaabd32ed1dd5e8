"""Orvanta's landscapes from Python.

build() grows a fractal landscape from a seed, shapes, shades and textures it
exactly as the Orvanta window and orvanta-gen do (equal settings give
bit-identical heights and textures), and returns a Landscape whose maps are
numpy arrays; controls() lists the settings it takes; batch() builds many
landscapes, on a Dask cluster when given its client.

Builds in one process run one at a time: the engine keeps program-wide state,
so a build waits until the one under way has ended. A build releases the GIL
while it runs, so other Python threads go on meanwhile.

    >>> import orvanta
    >>> land = orvanta.build(depth=7, seed=12)
    >>> land.heights.shape
    (129, 129)
"""
from ._orvanta import Cancelled, Landscape, build, controls
from ._batch import batch

__all__ = ["Cancelled", "Landscape", "batch", "build", "controls"]
