"""orvanta.batch: records in order, equal on a Dask cluster and in this process."""
import hashlib

import pytest

import orvanta

SEEDS = [{"depth": 7, "seed": seed} for seed in (11, 12, 13, 14, 15, 16)]


@pytest.fixture(scope="module")
def serial():
    return orvanta.batch(SEEDS)


def test_records_come_in_order_with_the_digests_of_the_arrays(serial):
    assert [record["settings"]["seed"] for record in serial] == [11, 12, 13, 14, 15, 16]
    land = orvanta.build(depth=7, seed=13)
    assert serial[2]["heights_sha256"] == hashlib.sha256(land.heights.tobytes()).hexdigest()
    assert serial[2]["texture_sha256"] == hashlib.sha256(land.texture.tobytes()).hexdigest()
    assert serial[2]["summary"]["map_size"] == 128
    assert len({record["heights_sha256"] for record in serial}) == len(SEEDS)


def test_the_heights_digest_is_that_of_orvanta_gens_file(serial, orvanta_gen, tmp_path):
    orvanta_gen("--depth", 7, "--seed", 11, "--heights", "h.f32")
    assert serial[0]["heights_sha256"] == hashlib.sha256((tmp_path / "h.f32").read_bytes()).hexdigest()


def test_a_local_cluster_of_two_worker_processes_gives_the_serial_records(serial, tmp_path):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            on_cluster = orvanta.batch(SEEDS, client=client, export=str(tmp_path / "{index}-{seed}"))
    for mine, theirs in zip(serial, on_cluster):
        assert theirs["settings"] == mine["settings"]
        assert theirs["heights_sha256"] == mine["heights_sha256"]
        assert theirs["texture_sha256"] == mine["texture_sha256"]
    assert on_cluster[5]["files"][-1] == str(tmp_path / "5-16" / "landscape.json")
    assert (tmp_path / "0-11" / "heights.png").is_file()


def test_a_failing_settings_entry_raises_as_build_does():
    with pytest.raises(ValueError, match="depth is 30, outside its range 3..25"):
        orvanta.batch([{"depth": 5}, {"depth": 30}])
