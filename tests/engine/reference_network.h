// A plain scalar model of one training step, written straight from the
// numeric rules (each product and sum in double, rounded to float when
// stored; running sums rounded after every addition, ascending), against
// which the engine's faster code is compared to the bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace quarvel::test {

struct ReferenceNetwork {
    std::vector<std::int32_t> sizes;
    // weights[l][i * sizes[l] + j]: from unit j of layer l to unit i of layer l + 1.
    std::vector<std::vector<float>> weights;
    std::vector<std::vector<float>> net;    // net inputs per layer
    std::vector<std::vector<float>> out;    // outputs per layer
    std::vector<std::vector<float>> delta;  // error terms per layer
    std::vector<float> error;               // output - target
    float maxError = 0.0f;

    static float logistic(float x) { return float(1.0 / (1.0 + std::exp(-double(x)))); }
    static float derivative(float x) {
        const float f = logistic(x);
        return float((1.0 - double(f)) * double(f));
    }

    std::size_t layers() const { return sizes.size(); }

    void forward(const std::vector<float>& inputs) {
        const std::size_t L = layers();
        net.assign(L, {});
        out.assign(L, {});
        out[0].push_back(1.0f);
        out[0].insert(out[0].end(), inputs.begin(), inputs.end());
        for (std::size_t l = 0; l + 1 < L; ++l) {
            const std::int32_t rows = sizes[l + 1];
            const std::int32_t cols = sizes[l];
            for (std::int32_t i = 0; i < rows; ++i) {
                float s = 0.0f;
                for (std::int32_t j = 0; j < cols; ++j) {
                    s = float(double(weights[l][i * cols + j]) * double(out[l][j]) + double(s));
                }
                net[l + 1].push_back(s);
                const bool bias = l + 1 < L - 1 && i == 0;
                out[l + 1].push_back(bias ? 1.0f : logistic(s));
            }
        }
    }

    // The error test: true when every |output - target| is within tolerance.
    bool within(const std::vector<float>& targets, float tolerance) {
        const std::vector<float>& o = out.back();
        error.clear();
        bool ok = true;
        for (std::size_t k = 0; k < o.size(); ++k) {
            const float e = float(double(o[k]) - double(targets[k]));
            error.push_back(e);
            const float a = std::fabs(e);
            if (a > tolerance) {
                ok = false;
            }
            if (a > maxError) {
                maxError = a;
            }
        }
        return ok;
    }

    void backward() {
        const std::size_t L = layers();
        delta.assign(L, {});
        for (std::size_t k = 0; k < error.size(); ++k) {
            delta[L - 1].push_back(float(double(derivative(net[L - 1][k])) * double(error[k])));
        }
        for (std::size_t l = L - 2; l >= 1; --l) {
            const std::int32_t rows = sizes[l + 1];
            const std::int32_t cols = sizes[l];
            for (std::int32_t j = 0; j < cols; ++j) {
                float s = 0.0f;
                for (std::int32_t i = 0; i < rows; ++i) {
                    s = float(double(weights[l][i * cols + j]) * double(delta[l + 1][i]) + double(s));
                }
                const float d = j == 0 ? 0.0f : derivative(net[l][j]);
                delta[l].push_back(float(double(s) * double(d)));
            }
        }
    }

    void update(float learnRate) {
        for (std::size_t l = 0; l + 1 < layers(); ++l) {
            const std::int32_t rows = sizes[l + 1];
            const std::int32_t cols = sizes[l];
            for (std::int32_t i = 0; i < rows; ++i) {
                for (std::int32_t j = 0; j < cols; ++j) {
                    float& w = weights[l][i * cols + j];
                    w = float(double(w) - (double(learnRate) * double(delta[l + 1][i])) * double(out[l][j]));
                }
            }
        }
    }

    // One pattern as the training loop presents it; true when it was within
    // tolerance (and so changed nothing).
    bool train(const std::vector<float>& inputs, const std::vector<float>& targets, float learnRate, float tolerance) {
        forward(inputs);
        if (within(targets, tolerance)) {
            return true;
        }
        backward();
        update(learnRate);
        return false;
    }
};

}  // namespace quarvel::test
