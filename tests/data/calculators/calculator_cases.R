# Reference values for the calculators' table of cases (printed, then copied into
# tests/core/directtests/calculators_test.cpp with this script named as their provenance).
options(digits = 15)
# 5020 paired t from mean difference 1.2, SD 2.5, n 20
t <- 1.2 / (2.5 / sqrt(20)); print(c(t, pt(t, 19, lower.tail = FALSE), 2 * pt(t, 19, lower.tail = FALSE)))
# 5030 r x c
m <- matrix(c(12, 5, 9, 7, 15, 4, 3, 8, 11), 3, byrow = TRUE); print(unlist(chisq.test(m, correct = FALSE)[c("statistic", "parameter", "p.value")]))
m2 <- matrix(c(3, 9, 10, 4), 2, byrow = TRUE); print(fisher.test(m2, alternative = "less")$p.value)
m3 <- matrix(c(60, 40, 45, 70), 2, byrow = TRUE); print(unlist(chisq.test(m3, correct = TRUE)[c("statistic", "p.value")]))
m4 <- matrix(c(80, 60, 50, 90), 2, byrow = TRUE); print(unlist(chisq.test(m4, correct = FALSE)[c("statistic", "p.value")]))
# 5060 odds ratio and relative risk, log method, 95 %
a <- 20; b <- 80; c <- 10; d <- 90
or <- a * d / (b * c); se <- sqrt(1/a + 1/b + 1/c + 1/d); print(c(or, exp(log(or) + c(-1, 1) * qnorm(0.975) * se)))
rr <- (a / (a + b)) / (c / (c + d)); se <- sqrt(1/a - 1/(a + b) + 1/c - 1/(c + d)); print(c(rr, exp(log(rr) + c(-1, 1) * qnorm(0.975) * se)))
a <- 5.5; b <- 10.5; c <- 0.5; d <- 12.5  # Haldane: 5 10 0 12 plus 0.5
or <- a * d / (b * c); se <- sqrt(1/a + 1/b + 1/c + 1/d); print(c(or, exp(log(or) + c(-1, 1) * qnorm(0.975) * se)))
# 5410-5430 sample sizes
print(ceiling(power.t.test(delta = 1, sd = 2, sig.level = 0.05, power = 0.8)$n))
print(ceiling(power.t.test(delta = 0.5, sd = 1, sig.level = 0.01, power = 0.9, alternative = "one.sided")$n))
print(ceiling(power.t.test(delta = 1, sd = 2, sig.level = 0.05, power = 0.8, type = "paired")$n))
print(ceiling(power.t.test(delta = 3, sd = 1, sig.level = 0.05, power = 0.8, type = "paired")$n))
print(ceiling(power.prop.test(p1 = 0.3, p2 = 0.5, sig.level = 0.05, power = 0.8)$n))
print(ceiling(power.prop.test(p1 = 0.1, p2 = 0.15, sig.level = 0.05, power = 0.9, alternative = "one.sided")$n))
# 5620 partial correlations from the inverse of the correlation matrix
R <- matrix(c(1, 0.5, 0.3, 0.5, 1, 0.4, 0.3, 0.4, 1), 3); P <- solve(R); n <- 50
pr <- -P / sqrt(diag(P) %o% diag(P)); print(pr)
tt <- pr * sqrt((n - 3) / (1 - pr^2)); print(tt); print(2 * pt(abs(tt), n - 3, lower.tail = FALSE))
# 5630 classed data by hand: limits 0 10 20 30 40, counts 5 15 20 10 (N = 50)
L <- c(0, 10, 20, 30, 40); f <- c(5, 15, 20, 10); m <- (L[-1] + L[-5]) / 2; N <- sum(f)
mu <- sum(f * m) / N; s <- sqrt(sum(f * (m - mu)^2) / (N - 1)); print(c(N, mu, s))
q <- function(p) { cum <- c(0, cumsum(f)); j <- which(cum[-1] >= p * N)[1]; L[j] + (p * N - cum[j]) / f[j] * (L[j + 1] - L[j]) }
print(c(q(0.25), q(0.5), q(0.75)))
