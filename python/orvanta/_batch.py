"""orvanta.batch: many landscapes, here or on a Dask cluster."""
import hashlib

from ._orvanta import build


def batch(settings_list, *, client=None, images=None, export=None):
    """Builds a landscape for each settings dict and returns one record each, in order.

    settings_list: an iterable of dicts, each holding build()'s keywords
        ({"seed": 12, "sea_level": 4}).
    client: a dask.distributed Client. The builds then run on its workers:
        processes, each building one landscape at a time (the engine keeps
        program-wide state; a worker with several threads lets them wait for
        each other, so one thread per worker serves best). Without a client
        the builds run one after the other in this process.
    images: the folder of the seven texture images, as for build(); it must
        exist where the builds run.
    export: a folder pattern such as "out/{seed}", filled with each
        landscape's settings (build()'s keywords) and {index}, its place in
        settings_list; every file that applies is written there, as by
        Landscape.export(). It must name a folder the workers can write.

    Each record is a dict: "settings" (the landscape's settings as build()'s
    keywords), "summary" (as Landscape.summary), "heights_sha256" and
    "texture_sha256" (the hex SHA-256 of the arrays' bytes, row after row:
    heights_sha256 is that of orvanta-gen --heights's file; texture_sha256 is
    None with land cover off), and with export "files", the paths written.
    A cluster's records equal those of builds in this process, byte for byte.

    Raises what build() raises for the first settings that fail. Interrupted
    (KeyboardInterrupt), it cancels the builds it sent to the cluster.
    """
    jobs = [(index, dict(settings)) for index, settings in enumerate(settings_list)]
    if client is None:
        return [_build_record(index, settings, images, export) for index, settings in jobs]
    futures = [client.submit(_build_record, index, settings, images, export, pure=False) for index, settings in jobs]
    try:
        return client.gather(futures)
    except BaseException:
        client.cancel(futures)
        raise


def _sha256(array):
    return hashlib.sha256(array.tobytes()).hexdigest()


def _build_record(index, settings, images, export):
    """One landscape of a batch: built, exported when asked, and described."""
    landscape = build(settings, images=images)
    record = {
        "settings": landscape.settings,
        "summary": landscape.summary,
        "heights_sha256": _sha256(landscape.heights),
        "texture_sha256": None,
    }
    texture = landscape.texture
    if texture is not None:
        record["texture_sha256"] = _sha256(texture)
    if export is not None:
        record["files"] = landscape.export(export.format(index=index, **landscape.settings))
    return record
