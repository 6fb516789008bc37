#!/usr/bin/env python3
"""Writes tiny ONNX models that sherpa-onnx's offline speaker diarization loads,
for tests: no download, and a behaviour simple enough to predict.

segmentation  a pyannote-style model (three local speakers, powerset of at most
              two): every frame's score follows its energy, so speech becomes
              local speaker 1 and quiet becomes nobody.
embedding     a 3D-Speaker-style model: the average filter-bank frame with its
              own mean removed, i.e. the voice's spectral shape; two clearly
              different voices come out far apart.
bad-segmentation  the segmentation model without its window metadata.

Usage: make_models.py <output folder>
"""

import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 17  # sherpa-onnx 2.0.3 loads 11 to 17
SAMPLE_RATE = 16000
WINDOW_SIZE = 2 * SAMPLE_RATE
RECEPTIVE_FIELD_SIZE = 991
RECEPTIVE_FIELD_SHIFT = 270
NUM_SPEAKERS = 3
NUM_CLASSES = 1 + NUM_SPEAKERS + NUM_SPEAKERS * (NUM_SPEAKERS - 1) // 2
# Mean frame energy (samples in -1..1) above which a frame counts as speech.
SPEECH_ENERGY = 1e-4
FEATURE_DIM = 80


def metadata(model, values):
    for key, value in values.items():
        entry = model.metadata_props.add()
        entry.key = key
        entry.value = str(value)


def save(model, path):
    onnx.checker.check_model(model)
    onnx.save(model, path)


def segmentation(path, with_window=True):
    frames = (WINDOW_SIZE - RECEPTIVE_FIELD_SIZE) // RECEPTIVE_FIELD_SHIFT + 1
    kernel = np.full((1, 1, RECEPTIVE_FIELD_SIZE), 1.0 / RECEPTIVE_FIELD_SIZE, dtype=np.float32)
    # score of class c = weight[c] * log(energy) + bias[c]: nobody scores a
    # constant, local speaker 1 scores the log energy, every other class loses.
    weight = np.zeros((NUM_CLASSES, 1, 1), dtype=np.float32)
    bias = np.full((NUM_CLASSES,), -1000.0, dtype=np.float32)
    bias[0] = np.log(SPEECH_ENERGY)
    weight[1, 0, 0] = 1.0
    bias[1] = 0.0
    nodes = [
        helper.make_node("Mul", ["x", "x"], ["power"]),
        helper.make_node("Conv", ["power", "kernel"], ["energy"], strides=[RECEPTIVE_FIELD_SHIFT]),
        helper.make_node("Add", ["energy", "floor"], ["energy_floored"]),
        helper.make_node("Log", ["energy_floored"], ["log_energy"]),
        helper.make_node("Conv", ["log_energy", "class_weight", "class_bias"], ["scores"]),
        helper.make_node("Transpose", ["scores"], ["scores_by_frame"], perm=[0, 2, 1]),
        helper.make_node("LogSoftmax", ["scores_by_frame"], ["y"], axis=2),
    ]
    graph = helper.make_graph(
        nodes,
        "segmentation",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["N", 1, WINDOW_SIZE])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, ["N", frames, NUM_CLASSES])],
        [
            numpy_helper.from_array(kernel, "kernel"),
            numpy_helper.from_array(np.array(1e-10, dtype=np.float32), "floor"),
            numpy_helper.from_array(weight, "class_weight"),
            numpy_helper.from_array(bias, "class_bias"),
        ],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    values = {
        "model_type": "pyannote-segmentation-3.0",
        "sample_rate": SAMPLE_RATE,
        "num_speakers": NUM_SPEAKERS,
        "powerset_max_classes": 2,
        "num_classes": NUM_CLASSES,
    }
    if with_window:
        values.update(
            {
                "window_size": WINDOW_SIZE,
                "receptive_field_size": RECEPTIVE_FIELD_SIZE,
                "receptive_field_shift": RECEPTIVE_FIELD_SHIFT,
            }
        )
    metadata(model, values)
    save(model, path)


def embedding(path):
    nodes = [
        helper.make_node("ReduceMean", ["x"], ["spectrum"], axes=[1], keepdims=0),
        helper.make_node("ReduceMean", ["spectrum"], ["level"], axes=[1], keepdims=1),
        helper.make_node("Sub", ["spectrum", "level"], ["embedding"]),
    ]
    graph = helper.make_graph(
        nodes,
        "embedding",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["N", "T", FEATURE_DIM])],
        [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, ["N", FEATURE_DIM])],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
    metadata(
        model,
        {
            "framework": "3d-speaker",
            "output_dim": FEATURE_DIM,
            "sample_rate": SAMPLE_RATE,
            "normalize_samples": 1,
            "language": "English",
            "feature_normalize_type": "",
        },
    )
    save(model, path)


def main():
    if len(sys.argv) != 2:
        print("usage: make_models.py <output folder>", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    segmentation(os.path.join(folder, "segmentation.onnx"))
    segmentation(os.path.join(folder, "bad-segmentation.onnx"), with_window=False)
    embedding(os.path.join(folder, "embedding.onnx"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
