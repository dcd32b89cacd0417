// The OpenCL C program of the network's layers, compiled by the device driver at start-up.
// Everything is fixed to the 19x19 board: point index 19 x row + column.
//
// convolve5 / convolve3: one work-item per (input channel c, output o, board row).  A work-group
// is (channel group, output group, 1).  The input strip of channel c (filter-size rows around the
// work-item's row) is staged in channel_buff; every work-item filters its channel with the 9 or
// 25 weights of (o, c) kept in private memory; the responses of a channel group are reduced in
// row_buff, a tile of row_buff_size columns at a time, and written as one partial sum per channel
// group, point and output to merge[((group x 19 + row) x 19 + column) x outputs + o].  Both are
// one text, the convolution below, taking its filter size from the preprocessor: 3x3 strips
// carry a zero column at each side (21 floats a row), 5x5 strips none (19), skipping the taps
// off the board instead; the host sizes channel_buff to match.
// merge: sums the channel groups, adds the bias and clips at zero (not for a single output).
// batchnorm: (x - mean) / sqrt(variance + 1e-5), the stored sums divided by the layer's scale.
#include <string>

namespace {
// The convolution kernel, NAME with filter size FILTER_SIZE (both defined before the text).
const char convolution_text[] = R"CLC(
__kernel void NAME(__global const float* in, __global float* merge,
                   __global const float* weights, __local float* channel_buff,
                   const int chan_shift, __local float* row_buff, const int row_buff_size) {
    const int c = get_global_id(0);
    const int o = get_global_id(1);
    const int row = get_global_id(2);
    const int channels = get_global_size(0);
    const int outputs = get_global_size(1);
    const int lx = get_local_id(0);
    const int ly = get_local_id(1);
    const int chan_group = get_local_size(0);
    const int out_group = get_local_size(1);

    const int filter_size = FILTER_SIZE;
    const int filter_len = FILTER_SIZE * FILTER_SIZE;
    const int extent = FILTER_SIZE / 2;
    // Zero columns at each side of a strip row: strip column j holds board column j - pad.
    const int pad = FILTER_SIZE == 3 ? 1 : 0;
    const int strip_width = 19 + 2 * pad;
    const int strip_size = filter_size * strip_width;

    // Small output groups stage through their ly = 0 work-items, each its whole strip; from
    // strip_width outputs on, each work-item copies one strip column.
    __local float* strip = channel_buff + lx * strip_size;
    if (out_group < strip_width) {
        if (ly == 0) {
            for (int s = 0; s < filter_size; s++) {
                const int in_row = row - extent + s;
                for (int j = 0; j < strip_width; j++) {
                    const int col = j - pad;
                    float value = 0.0f;
                    if (in_row >= 0 && in_row < 19 && col >= 0 && col < 19) {
                        value = in[(c * 19 + in_row) * 19 + col];
                    }
                    strip[s * strip_width + j] = value;
                }
            }
        }
    } else if (ly < strip_width) {
        const int col = ly - pad;
        for (int s = 0; s < filter_size; s++) {
            const int in_row = row - extent + s;
            float value = 0.0f;
            if (in_row >= 0 && in_row < 19 && col >= 0 && col < 19) {
                value = in[(c * 19 + in_row) * 19 + col];
            }
            strip[s * strip_width + ly] = value;
        }
    }

    float filter[FILTER_SIZE * FILTER_SIZE];
    for (int f = 0; f < filter_len; f++) {
        filter[f] = weights[(o * channels + c) * filter_len + f];
    }

    barrier(CLK_LOCAL_MEM_FENCE);

    // The columns in tiles of row_buff_size (the last tile takes what is left): each work-item
    // fills its lanes, then the tile's partial results of the channel group are summed.
    __local float* out_slot = row_buff + (ly * chan_group + lx) * row_buff_size;
    for (int tile_start = 0; tile_start < 19; tile_start += row_buff_size) {
        const int lanes = min(row_buff_size, 19 - tile_start);
        for (int lane = 0; lane < lanes; lane++) {
            const int cw = tile_start + lane;
            float response = 0.0f;
            for (int fy = 0; fy < filter_size; fy++) {
                for (int fx = 0; fx < filter_size; fx++) {
                    const int col = cw + fx - extent;
                    // Without padding enough for the extent, taps off the board are skipped.
                    if (pad >= extent || (col >= 0 && col < 19)) {
                        response += strip[fy * strip_width + col + pad] * filter[fy * filter_size + fx];
                    }
                }
            }
            out_slot[lane] = response;
        }
        barrier(CLK_LOCAL_MEM_FENCE);
        if (lx < lanes) {
            float sum = 0.0f;
            for (int i = 0; i < chan_group; i++) {
                sum += row_buff[(ly * chan_group + i) * row_buff_size + lx];
            }
            const int col = tile_start + lx;
            merge[(((c >> chan_shift) * 19 + row) * 19 + col) * outputs + o] = sum;
        }
        barrier(CLK_LOCAL_MEM_FENCE);
    }
}
)CLC";

// The convolution text as the kernel name with a filter size.
std::string convolution_kernel(const char* name, int filter_size) {
    return std::string("#define NAME ") + name + "\n#define FILTER_SIZE " + std::to_string(filter_size) + "\n" +
           convolution_text + "#undef NAME\n#undef FILTER_SIZE\n";
}

const char merge_and_batchnorm_text[] = R"CLC(
__kernel void merge(__global const float* in, __global float* out,
                    __constant float* biases, const int channels) {
    const int o = get_global_id(0);
    const int b = get_global_id(1);
    const int outputs = get_global_size(0);

    float sum = biases[o];
    for (int g = 0; g < channels; g++) {
        sum += in[(g * 361 + b) * outputs + o];
    }
    if (outputs > 1) {
        sum = fmax(sum, 0.0f);
    }
    out[o * 361 + b] = sum;
}

__kernel void batchnorm(__global const float* in, __global float* out,
                        __constant float* means, __constant float* variances,
                        __constant float* scale) {
    const int c = get_global_id(0);
    const int b = get_global_id(1);

    const float mean = means[c] / scale[0];
    const float variance = 1e-5f + variances[c] / scale[0];
    out[c * 361 + b] = (1.0f / sqrt(variance)) * (in[c * 361 + b] - mean);
}
)CLC";
}  // namespace

extern const std::string opencl_kernel_source;
const std::string opencl_kernel_source =
    convolution_kernel("convolve5", 5) + convolution_kernel("convolve3", 3) + merge_and_batchnorm_text;
