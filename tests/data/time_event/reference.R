# The reference numbers of tests/core/procedures/time_event_test.cpp, run by hand (never by the suite):
#   apt-get install -y r-base-core r-cran-survival; Rscript tests/data/time_event/reference.R
# Gives survfit's S, numbers at risk, events and censored, and survdiff's observed and expected events;
# the chi-square is summed by hand as sum((O - E)^2 / E), not survdiff's variance form.
library(survival)
d <- data.frame(t = c(1, 2, 3, 3, 3, 5, 6, 8, 2, 3, 4, 4, 7, 9, 10),
                e = c(1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1),
                g = c(rep("A", 8), rep("B", 7)))
print(summary(survfit(Surv(t, e) ~ g, data = d), censored = TRUE))
sd <- survdiff(Surv(t, e) ~ g, data = d)
print(sd$obs)
print(sd$exp)
chi <- sum((sd$obs - sd$exp)^2 / sd$exp)
print(c(chi = chi, p = pchisq(chi, 1, lower.tail = FALSE)))
